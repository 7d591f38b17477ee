#include "RankingText.h"

#include <QTest>

class RankingTextTest : public QObject
{
    Q_OBJECT

private slots:
    void lenientNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("percent") << "12.34%" << 12.34;
        QTest::newRow("negative percent") << "-1.5%" << -1.5;
        QTest::newRow("plus sign") << "+0.25" << 0.25;
        QTest::newRow("code with leading zeros") << "000001" << 1.0;
        QTest::newRow("dashes") << "--" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("heading text") << "股票型基金" << 0.0;
        QTest::newRow("blanks skipped") << " 1 2.5 " << 12.5;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("no exponent") << "1e5" << 1.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("sign after digits ends it") << "5-3" << 5.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("full-width digits are not digits") << "１２" << 0.0;
        QTest::newRow("too long to be finite") << QString(400, QLatin1Char('9')) << 0.0;
    }
    void lenientNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(::lenientNumber(text), expected);
    }

    void trimBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks around") << "  基金代码 " << "基金代码";
        QTest::newRow("inner blank stays") << " 华夏 成长 " << "华夏 成长";
        QTest::newRow("other white space stays") << "\t代码\n" << "\t代码\n";
        QTest::newRow("only blanks") << "   " << "";
    }
    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::trimBlanks(text), expected);
    }
};

QTEST_GUILESS_MAIN(RankingTextTest)
#include "RankingTextTest.moc"
