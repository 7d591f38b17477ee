#include "ServiceFund.h"

#include <QTest>

namespace {

// Fields 2 to 24 of a record as the service writes them, the figures 4 and 7 to 15 counting up.
const QString Tail = QStringLiteral(
    "PY,2026-12-11,1.0520,3.6020,-0.31,-1.20,0.80,2.10,-3.40,10.50,11.25,12.75,4.20,260.10,2001-12-18,1,10.50,1.50%,"
    "0.15%,1,0.15%,1,");

QList<double> figuresOf(const ServiceFund& fund)
{
    return {fund.unitvalue,  fund.zhourate,   fund.yuerate,     fund.sanyuerate,  fund.liuyuerate,
            fund.yinianrate, fund.ernianrate, fund.sannianrate, fund.jinnianrate, fund.zongrate};
}

} // namespace

class ServiceFundTest : public QObject
{
    Q_OBJECT

private slots:
    void readsAFund_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<double>>("figures");

        const QList<double> tailFigures{1.052, -1.2, 0.8, 2.1, -3.4, 10.5, 11.25, 12.75, 4.2, 260.1};
        QTest::newRow("whole record") << "000001,晨光成长," + Tail << "000001"
                                      << "晨光成长" << tailFigures;
        const QString longestName(100, QChar(u'基'));
        QTest::newRow("name of 100 characters")
            << "000001," + longestName + "," + Tail << "000001" << longestName << tailFigures;
        QTest::newRow("sixteen fields are enough")
            << "000001,晨光成长,PY,2026-12-11,1.0520,3.6020,-0.31,-1.20,0.80,2.10,-3.40,10.50,11.25,12.75,4.20,260.10"
            << "000001"
            << "晨光成长" << tailFigures;
        QTest::newRow("empty figures read 0") << "519069,青松价值,PY,,,,,,,,,,,,,,2009-01-23,1,,1.50%,0.15%,1,0.15%,1,"
                                              << "519069"
                                              << "青松价值" << QList<double>(10, 0.0);
        QTest::newRow("quotes stay") << "001938,北辰\"先锋\"O'Neil," + Tail << "001938"
                                     << "北辰\"先锋\"O'Neil" << tailFigures;
        QTest::newRow("commas in the name") << "002001,回报,成长,A," + Tail << "002001"
                                            << "回报,成长,A" << tailFigures;
        QTest::newRow("entities in the name")
            << "002002,回报&amp;成长&#39;&#x4E2D;&lt;A&gt;&nbsp;&unknown; & x," + Tail << "002002"
            << QStringLiteral("回报&成长'中<A>\u00A0&unknown; & x") << tailFigures;
        QTest::newRow("signs and bare points") << "000003,A,PY,2026-12-11,+1,,,-.5,5.,0,-0,1,2,3,4,5"
                                               << "000003"
                                               << "A" << QList<double>{1, -0.5, 5, 0, 0, 1, 2, 3, 4, 5};
    }
    void readsAFund()
    {
        QFETCH(QString, record);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QList<double>, figures);

        const std::optional<ServiceFund> fund = readServiceFund(record);

        QVERIFY(fund);
        QCOMPARE(fund->code, code);
        QCOMPARE(fund->name, name);
        QCOMPARE(figuresOf(*fund), figures);
    }

    void refusesARecordThatIsNoFund_data()
    {
        QTest::addColumn<QString>("record");

        QTest::newRow("fifteen fields") << "000001,A,PY,2026-12-11,1,2,3,4,5,6,7,8,9,10,11";
        QTest::newRow("empty record") << "";
        QTest::newRow("code not digits") << "00000X,A," + Tail;
        QTest::newRow("empty code") << ",A," + Tail;
        QTest::newRow("figure with letters") << "000001,A,PY,2026-12-11,1.05a,2,3,4,5,6,7,8,9,10,11,12";
        QTest::newRow("figure with a percent sign") << "000001,A,PY,2026-12-11,1,2,3,4%,5,6,7,8,9,10,11,12";
        QTest::newRow("figure of dashes") << "000001,A,PY,2026-12-11,1,2,3,4,5,6,7,8,9,--,11,12";
        QTest::newRow("two points") << "000001,A,PY,2026-12-11,1.2.3,2,3,4,5,6,7,8,9,10,11,12";
        QTest::newRow("sign alone") << "000001,A,PY,2026-12-11,1,2,3,-,5,6,7,8,9,10,11,12";
        QTest::newRow("infinity") << "000001,A,PY,2026-12-11,inf,2,3,4,5,6,7,8,9,10,11,12";
        QTest::newRow("no date to find the name's end") << "000001,A,B,PY,x,1,2,3,4,5,6,7,8,9,10,11,12";
        QTest::newRow("name of 101 characters") << "000001," + QString(101, QChar(u'基')) + "," + Tail;
        QTest::newRow("comma in the name, fields too few") << "000001,A,B,PY,2026-12-11,1,2,3,4,5,6,7,8,9,10,11";
    }
    void refusesARecordThatIsNoFund()
    {
        QFETCH(QString, record);
        QVERIFY(!readServiceFund(record));
    }

    // Field 18 of an answer over a date range asked for is the fund's return over it.
    void readsTheReturnOverARange_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QDate>("inception");
        QTest::addColumn<double>("rate"); // NaN: no value for the range
        const QString head = QStringLiteral("000001,晨光,成长,PY,2026-12-11,1,2,3,4,5,6,7,8,9,10,11,12,");
        QTest::newRow("return") << head + "2001-12-18,1,-12.345,1.50%" << true << QDate(2001, 12, 18) << -12.345;
        QTest::newRow("no value for the range") << head + "2025-03-01,1,,1.50%" << true << QDate(2025, 3, 1) << qQNaN();
        QTest::newRow("no inception date") << head + ",1,4.5" << true << QDate() << 4.5;
        QTest::newRow("return is no number") << head + "2001-12-18,1,4.5%,1.50%" << false << QDate() << 0.0;
        QTest::newRow("no field 18") << head + "2001-12-18,1" << false << QDate() << 0.0;
        // Beyond what a fund can return over a range: a record gone wrong, not a figure.
        QTest::newRow("all lost") << head + "2001-12-18,1,-100" << true << QDate(2001, 12, 18) << -100.0;
        QTest::newRow("more than all lost") << head + "2001-12-18,1,-150" << false << QDate() << 0.0;
        QTest::newRow("a thousandfold") << head + "2001-12-18,1,100000.00" << true << QDate(2001, 12, 18) << 100000.0;
        QTest::newRow("beyond a thousandfold") << head + "2001-12-18,1,100000.01" << false << QDate() << 0.0;
        QTest::newRow("1 and 308 zeros") << head + "2001-12-18,1,1" + QString(308, QLatin1Char('0')) << false << QDate()
                                         << 0.0;
        QTest::newRow("beyond a double") << head + "2001-12-18,1,1" + QString(309, QLatin1Char('0')) << false << QDate()
                                         << 0.0;
    }
    void readsTheReturnOverARange()
    {
        QFETCH(QString, record);
        QFETCH(bool, read);
        QFETCH(QDate, inception);
        QFETCH(double, rate);
        const std::optional<ServiceRangeFund> fund = readServiceRangeFund(record);
        QCOMPARE(fund.has_value(), read);
        if (!read)
            return;
        QCOMPARE(fund->name, QStringLiteral("晨光,成长"));
        QCOMPARE(fund->inception, inception);
        QCOMPARE(fund->rate.has_value(), !qIsNaN(rate));
        if (fund->rate)
            QCOMPARE(*fund->rate, rate);
    }

    // A record may carry any number of fields behind the ones a fund uses; they are never split apart, and
    // the longest name still ends where its date field shows.
    void readsARecordPaddedWithFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("read");
        const QString commaName = QStringLiteral("a,").repeated(49) + QStringLiteral("aa");
        QTest::newRow("short name") << QStringLiteral("晨光") << true;
        QTest::newRow("name of 100 characters, 49 of them commas") << commaName << true;
        QTest::newRow("name of 101 characters, 49 of them commas") << commaName + QLatin1Char('a') << false;
    }
    void readsARecordPaddedWithFields()
    {
        QFETCH(QString, name);
        QFETCH(bool, read);
        const QString record = "000001," + name + ",PY,2026-12-11,1,2,3,4,5,6,7,8,9,10,11,12,2001-12-18,1,-12.5" +
                               QString(1000000, QLatin1Char(','));
        const std::optional<ServiceRangeFund> fund = readServiceRangeFund(record);
        QCOMPARE(fund.has_value(), read);
        if (!read)
            return;
        QCOMPARE(fund->name, name);
        QCOMPARE(fund->inception, QDate(2001, 12, 18));
        QCOMPARE(fund->rate, std::optional<double>(-12.5));
    }
};

QTEST_GUILESS_MAIN(ServiceFundTest)
#include "ServiceFundTest.moc"
