#include "HeadingClassifier.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QTest>

class HeadingClassifierTest : public QObject
{
    Q_OBJECT

private slots:
    void keywords_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("expected");
        QTest::newRow("stock") << "股票基金" << 1;
        QTest::newRow("mixed and capital-protected: the later keyword wins") << "混合保本基金" << 3;
        QTest::newRow("bond and QDII") << "债券QDII" << 2;
        QTest::newRow("stock and money market") << "股票货币" << 4;
        QTest::newRow("conservative") << "保守配置" << 3;
        QTest::newRow("lower-case qdii matches nothing") << "qdii基金" << 0;
        QTest::newRow("nothing") << "另类投资" << 0;
    }
    void keywords()
    {
        QFETCH(QString, heading);
        QFETCH(int, expected);
        QCOMPARE(HeadingClassifier::categoryByKeywords(heading).value_or(0), expected);
    }

    // A new heading is classified once and stored; the stored heading is then found by lookup, so
    // the question is never asked twice.
    void classifies_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("stored");
        using Answers = QList<std::optional<QString>>;
        QTest::newRow("shipped fragment inside the heading") << "货币型基金A" << Answers{} << 4 << 0 << 0;
        QTest::newRow("keyword") << "股票指数基金" << Answers{} << 1 << 0 << 1;
        QTest::newRow("answered") << "另类投资" << Answers{QStringLiteral(" 3 ")} << 3 << 1 << 1;
        QTest::newRow("answer outside 1 to 4 is kept") << "另类投资" << Answers{QStringLiteral("7")} << 7 << 1 << 1;
        QTest::newRow("empty answer") << "另类投资" << Answers{QString()} << 2 << 1 << 1;
        QTest::newRow("cancelled") << "另类投资" << Answers{std::nullopt} << 2 << 1 << 1;
        QTest::newRow("not a number is asked again")
            << "另类投资" << Answers{QStringLiteral("一"), QStringLiteral("2.5"), QStringLiteral("4")} << 4 << 3 << 1;
        QTest::newRow("quote in the heading") << "O'Neil系列" << Answers{QStringLiteral("1")} << 1 << 1 << 1;
    }
    void classifies()
    {
        QFETCH(QString, heading);
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(int, expected);
        QFETCH(int, questions);
        QFETCH(int, stored);

        TestDatabase fixture;
        const int fragmentsBefore =
            fixture.query(QStringLiteral("select count(*) from jijinleibie")).value(0, 0).toInt();
        Database db = fixture.open();
        ScriptedPrompt prompt;
        for (const auto& answer : answers)
            prompt.inputAnswers.enqueue(answer);
        HeadingClassifier classifier(db, prompt);

        QCOMPARE(classifier.classify(heading), std::optional<int>(expected));
        QCOMPARE(classifier.classify(heading), std::optional<int>(expected));

        int asked = 0;
        for (const auto& box : prompt.shown) {
            if (box.kind == ScriptedPrompt::Kind::Input) {
                ++asked;
                QCOMPARE(box.title, QStringLiteral("请输类别的数字"));
                QCOMPARE(box.text,
                         QStringLiteral("没有找到这个类别'") + heading +
                             QStringLiteral("',若要增加,请输类别的数字:(股票型基金1,配置型2,债券及保本型3,货币型4)"));
            }
        }
        QCOMPARE(asked, questions);
        const QueryResult rows =
            fixture.query(QStringLiteral("select namestr,leibie from jijinleibie where rowid>?"), {fragmentsBefore});
        QCOMPARE(rows.rowCount(), stored);
        if (stored) {
            QCOMPARE(rows.value(0, 0).toString(), heading);
            QCOMPARE(rows.value(0, 1).toInt(), expected);
        }
    }

    void storedFragmentMatchesEveryHeadingContainingIt()
    {
        TestDatabase fixture;
        QVERIFY(fixture.exec(QStringLiteral("delete from jijinleibie")));
        QVERIFY(fixture.exec(QStringLiteral("insert into jijinleibie(namestr,leibie) values('货币',1)")));
        Database db = fixture.open();
        ScriptedPrompt prompt;
        HeadingClassifier classifier(db, prompt);
        QCOMPARE(classifier.classify(QStringLiteral("短期货币基金")), std::optional<int>(1));
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(fixture.query(QStringLiteral("select count(*) from jijinleibie")).value(0, 0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(HeadingClassifierTest)
#include "HeadingClassifierTest.moc"
