#include "RankingReader.h"
#include "HeadingClassifier.h"
#include "RankingPages.h"
#include "ScriptedPrompt.h"
#include "SummaryWriter.h"
#include "TestDatabase.h"

#include <QStringDecoder>
#include <QTest>

namespace {

const QString SummaryQuery = QStringLiteral(
    "select code, name, ernianxing, sannianxing, xianping, xiapuping, unitvalue, jinnianrate, zhourate, yuerate, "
    "sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, xiapu, leibie, fengbi "
    "from newguizongb where code=?");

struct ReadFixture {
    TestDatabase database;
    Database db = database.open();
    ScriptedPrompt prompt;
    HeadingClassifier classifier{db, prompt};
    RankingReader reader{prompt, classifier};
    QList<FundSummaryRow> rows;

    RankingReader::Result read(const RankingLayout& layout, const FetchedPage& page)
    {
        return reader.read(layout, readPageRows(layout, page), rows);
    }
    // Reads the page and, when it was read, writes its funds as the run's only funds; returns how
    // many were read.
    int import(const RankingLayout& layout, const QByteArray& body)
    {
        if (read(layout, FetchedPage{body, "text/html", {}}) != RankingReader::Result::Read)
            return -1;
        SummaryRows summary{QList<FundSummaryRow>(), QList<FundSummaryRow>()};
        (layout.fengbi == 1 ? summary.closedEnd : summary.openEnd) = rows;
        SummaryWriter writer(db);
        return writer.write(summary, QDateTime::currentDateTime()) == SummaryWriter::Result::Written ? int(rows.size())
                                                                                                     : -2;
    }
    int summaryRows() const
    {
        return database.query(QStringLiteral("select count(*) from newguizongb")).value(0, 0).toInt();
    }
};

QVariantList summaryOf(const TestDatabase& database, const QString& code)
{
    const QueryResult result = database.query(SummaryQuery, {code});
    return result.isEmpty() ? QVariantList() : result.rows.first();
}

} // namespace

class RankingReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void importsTheOpenEndPage()
    {
        ReadFixture fixture;
        QVERIFY(fixture.database.exec(QStringLiteral("insert into newguizongb(code,name) values('999999','旧数据')")));
        fixture.prompt.inputAnswers.enqueue(QStringLiteral("4")); // "--"
        fixture.prompt.inputAnswers.enqueue(QString());           // "另类投资"

        QCOMPARE(fixture.import(RankingLayout::openEnd(), RankingPages::fixture("open_end.html")), 18);

        QCOMPARE(fixture.summaryRows(), 18);
        QVERIFY(summaryOf(fixture.database, QStringLiteral("999999")).isEmpty());
        QVERIFY(summaryOf(fixture.database, QStringLiteral("000099")).isEmpty()); // after the footnote
        QVERIFY(summaryOf(fixture.database, QStringLiteral("000006")).isEmpty()); // cut short
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("有 1 行基金数据的格子不全，没有导入。"));

        // Every cell lands in its column; "--" and an empty cell read 0, "-1.5%" reads -1.5, and the
        // two-year figure stands in for the three-year one.
        QCOMPARE(summaryOf(fixture.database, QStringLiteral("000001")),
                 QVariantList({"000001", "华夏成长", "★★★", "★★★★", "中", "高",  1.0234, 3.3, 1.25, 0.0,
                               -1.5,     0.0,        12.34, 20.5,   20.5, 150.2, 0.85,   1.2, 1LL,  2LL}));
        QCOMPARE(summaryOf(fixture.database, QStringLiteral("000005")).value(1),
                 QVariant(QStringLiteral("O'Neil成长")));
    }

    void categoriesFollowTheHeadings()
    {
        ReadFixture fixture;
        fixture.prompt.inputAnswers.enqueue(QStringLiteral("4"));
        fixture.prompt.inputAnswers.enqueue(QString());
        QCOMPARE(fixture.import(RankingLayout::openEnd(), RankingPages::fixture("open_end.html")), 18);

        const QueryResult categories = fixture.database.query(
            QStringLiteral("select code, leibie from newguizongb where code<'000010' order by code"));
        QStringList seen;
        for (const QVariantList& row : categories.rows)
            seen.append(row.at(0).toString() + QLatin1Char('=') + row.at(1).toString());
        // Before any heading 1; "股票型基金" by its shipped fragment, "混合保本基金" by keywords,
        // "债券QDII" by the shipped QDII fragment, "--" and "另类投资" by the answers.
        QCOMPARE(seen,
                 QStringList({"000001=1", "000002=1", "000003=3", "000004=4", "000005=2", "000008=2", "000009=2"}));

        int questions = 0;
        for (const auto& box : fixture.prompt.shown)
            questions += box.kind == ScriptedPrompt::Kind::Input;
        QCOMPARE(questions, 2);
    }

    void importsTheClosedEndPage()
    {
        ReadFixture fixture;
        QVERIFY(
            fixture.database.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('500001','旧',1)")));

        QCOMPARE(fixture.import(RankingLayout::closedEnd(), RankingPages::fixture("closed_end.html")), 20);

        // The heading row of the closed-end table is never asked about.
        QVERIFY(fixture.prompt.shown.isEmpty());
        QCOMPARE(fixture.summaryRows(), 20);
        // The since-inception figure stands in for the three-year one; no star ratings.
        QCOMPARE(summaryOf(fixture.database, QStringLiteral("500001")),
                 QVariantList({"500001", "封闭基金1", QVariant(), QVariant(), "低", "中", 0.9876, 0.7,  0.1, 0.2,
                               0.3,      0.4,         0.5,        22.2,       88.8, 88.8, 0.66,   0.77, 2LL, 1LL}));
    }

    void givesUpWithAMessage_data()
    {
        QTest::addColumn<FetchedPage>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server answered")
            << FetchedPage{{}, {}, QStringLiteral("服务器 127.0.0.1:1 拒绝连接。"), true}
            << "找不到服务器,请稍后再试!\n服务器 127.0.0.1:1 拒绝连接。";
        QTest::newRow("server answered with an error")
            << FetchedPage{{}, {}, QStringLiteral("服务器答复 HTTP 502：网关错误"), false}
            << "不能下载基金评级数据，请稍后再试！\n服务器答复 HTTP 502：网关错误";
        QTest::newRow("error page title")
            << FetchedPage{RankingPages::gbk("<title>无法找到该页</title>"), {}, {}} << "找不到服务器,请稍后再试!";
        QTest::newRow("server not found title")
            << FetchedPage{RankingPages::gbk("<title>找不到服务器</title>") + RankingPages::openEndPage(30), {}, {}}
            << "找不到服务器,请稍后再试!";
        QTest::newRow("no ranking table")
            << FetchedPage{RankingPages::gbk("<p>维护中</p>"), {}, {}} << "不能下载基金评级数据，请稍后再试！";
        QTest::newRow("truncated before the table's 22nd row")
            << FetchedPage{RankingPages::openEndPage(30).left(1500), {}, {}} << "不能下载基金评级数据，请稍后再试！";
    }
    void givesUpWithAMessage()
    {
        QFETCH(FetchedPage, page);
        QFETCH(QString, message);
        ReadFixture fixture;
        QCOMPARE(fixture.read(RankingLayout::openEnd(), page), RankingReader::Result::Skipped);
        QVERIFY(fixture.rows.isEmpty());
        QCOMPARE(fixture.prompt.texts(), QStringList{message});
    }

    void changedHeadersAreAskedAbout_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("expectedCount");
        QTest::newRow("cancel reads nothing") << false << -1;
        QTest::newRow("OK imports by position") << true << 25;
    }
    void changedHeadersAreAskedAbout()
    {
        QFETCH(bool, goOn);
        QFETCH(int, expectedCount);
        ReadFixture fixture;
        QString page = QStringDecoder("GBK").decode(RankingPages::openEndPage(25));
        page.replace(QStringLiteral("最近一月"), QStringLiteral("近1月"))
            .replace(QStringLiteral("夏普比率"), QStringLiteral("夏普"));
        fixture.prompt.questionAnswers.enqueue(goOn);

        QCOMPARE(fixture.import(RankingLayout::openEnd(), RankingPages::gbk(page)), expectedCount);
        QCOMPARE(fixture.prompt.shown.first().text, QStringLiteral("下列标题错误,继续吗?  最近一月 夏普比率"));
    }

    void headerErrorsListEveryFailedPosition()
    {
        QStringList headers = RankingPages::closedEndHeaders();
        QCOMPARE(headerErrors(headers, RankingLayout::closedEnd()), QString());
        headers[1] = QStringLiteral(" 基金名称(A类) ");
        QCOMPARE(headerErrors(headers, RankingLayout::closedEnd()), QString());
        headers.removeLast();
        headers[3] = QStringLiteral("一周");
        QCOMPARE(headerErrors(headers, RankingLayout::closedEnd()), QStringLiteral(" 最近一周 夏普比率"));
    }
};

QTEST_GUILESS_MAIN(RankingReaderTest)
#include "RankingReaderTest.moc"
