/*
 * Checks NetValueScript, which reads the site's net-value script. It finds Data_netWorthTrend and
 * Data_ACWorthTrend, parses their arrays, pairs unit values with accumulated values by day, reads
 * payout and split notes from unitMoney, marks closed days and checks the fund code in fS_code.
 * read returns the history or nothing, with errorString saying why; readDayNote and beijingDate
 * are static and tested on their own. Scripts come from the fixture file, from script() and unit()
 * here, or from netValueScript() built out of ScriptDay rows.
 */
#include "NetValueScript.h"
#include "NetValueScripts.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/netvalue/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Beijing midnight of 2024-01-02 and of the two days after, in milliseconds since 1970.
const QByteArray Day1 = "1704124800000";
// Each day is 86,400,000 ms after the one before.
const QByteArray Day2 = "1704211200000";
const QByteArray Day3 = "1704297600000";

QByteArray script(const QByteArray& units, const QByteArray& accumulated)
{
    // The fS_code written here matches the code the tests pass to read. Only the "another fund"
    // row, which puts a different fS_code in front, trips the code check.
    return "var fS_code = \"000001\";var Data_netWorthTrend = " + units +
           ";/*累计净值走势*/var Data_ACWorthTrend = " + accumulated + ";var Data_grandTotal = [];";
}

QByteArray unit(const QByteArray& day, const QByteArray& value, const QByteArray& money = "")
{
    // One item of the unit-value array: x is the day in milliseconds, y the unit value, and
    // unitMoney the day's note, empty by default.
    return "{\"x\":" + day + ",\"y\":" + value + ",\"equityReturn\":0,\"unitMoney\":\"" + money + "\"}";
}

// Unit values 1.5 and 1.6 on Day1 and Day2.
const QByteArray TwoUnits = "[" + unit(Day1, "1.5") + "," + unit(Day2, "1.6") + "]";
// Accumulated values as [day, value] pairs, 2.5 and 2.6 on the same days.
const QByteArray TwoPairs = "[[" + Day1 + ",2.5],[" + Day2 + ",2.6]]";

} // namespace

Q_DECLARE_METATYPE(NetValueHistory)
Q_DECLARE_METATYPE(QList<ScriptDay>)

class NetValueScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSitesScript()
    {
        NetValueScript reader;
        const auto history = reader.read(fixture(QStringLiteral("000001.js")), QStringLiteral("000001"));
        QVERIFY2(history, qPrintable(reader.errorString()));
        // Ten points, from 2023-01-03 to 2024-07-03.
        QCOMPARE(history->size(), 10);
        QCOMPARE(history->constFirst(), (NetValuePoint{QDate(2023, 1, 3), 1.0, 1.0}));
        // The day of the payout, 0.05 a share, marked in its unitMoney.
        QCOMPARE(history->at(6), (NetValuePoint{QDate(2024, 6, 20), 0.95, 1.0, 0.05}));
        // The last point carries no note.
        QCOMPARE(history->constLast(), (NetValuePoint{QDate(2024, 7, 3), 1.02, 1.07}));
    }

    void readsOddButSoundScripts_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<NetValueHistory>("expected");
        const NetValueHistory twoDays{{QDate(2024, 1, 2), 1.5, 2.5}, {QDate(2024, 1, 3), 1.6, 2.6}};
        // The variables stand alone here, with no fS_code, and the reader still accepts them.
        QTest::newRow("spaces and line breaks") << ("var Data_netWorthTrend\n =\n [" + unit(Day1, "1.5") + ",\n" +
                                                    unit(Day2, "1.6") + "];\nvar Data_ACWorthTrend= " + TwoPairs + ";")
                                                << twoDays;
        NetValueHistory paidOut = twoDays;
        paidOut[0].payoutPerShare = 0.05;
        // Brackets and escaped quotes inside the note must not end the array; the 0.05 in the note
        // becomes the first day's payout.
        QTest::newRow("brackets inside a payout text")
            << script("[" + unit(Day1, "1.5", "分红：[每份]派现金0.05元\\\"]\\\"") + "," + unit(Day2, "1.6") + "]",
                      TwoPairs)
            << paidOut;
        NetValueHistory split = twoDays;
        split[1].splitRatio = 1.0203;
        QTest::newRow("a split written with escapes")
            << script("[" + unit(Day1, "1.5") + "," +
                          unit(Day2, "1.6",
                               "\\u62c6\\u5206\\uff1a\\u6bcf\\u4efd\\u57fa\\u91d1\\u4efd\\u989d"
                               "\\u6298\\u7b971.0203\\u4efd") +
                          "]",
                      TwoPairs)
            << split;
        // A null accumulated value leaves that day without one rather than failing.
        QTest::newRow("a day without accumulated value")
            << script(TwoUnits, "[[" + Day1 + ",null],[" + Day2 + ",2.6]]")
            << NetValueHistory{{QDate(2024, 1, 2), 1.5, std::nullopt}, {QDate(2024, 1, 3), 1.6, 2.6}};
        // Day3 has only an accumulated value and is dropped, because the unit values decide which
        // days there are.
        QTest::newRow("accumulated values of other days are left out")
            << script(TwoUnits, "[[" + Day1 + ",2.5],[" + Day2 + ",2.6],[" + Day3 + ",2.7]]") << twoDays;
        // Keys in any order, nested objects and arrays, a number in exponent form and a third
        // element in a pair are all accepted. A note without an amount sets no payout.
        QTest::newRow("keys in another order, values of other kinds")
            << script("[ {\"y\" : 1.5 ,\"extra\": {\"a\": [1, true, false, null, -2.5e-3]}, \"x\":" + Day1 +
                          "},\n{\"x\":" + Day2 + ",\"y\":1.6e0, \"unitMoney\": \"\\u5206\\\"\"} ]",
                      "[[" + Day1 + ",2.5, \"ignored\"],[" + Day2 + ",2.6]]")
            << twoDays;
        // The earlier my_Data_netWorthTrend, with its 9 on Day3, must be skipped, because only the
        // whole name counts.
        QTest::newRow("a longer name that ends the same is not the variable")
            << ("var my_Data_netWorthTrend = [" + unit(Day3, "9") + "];" + script(TwoUnits, TwoPairs)) << twoDays;
    }
    void readsOddButSoundScripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(NetValueHistory, expected);
        NetValueScript reader;
        const auto history = reader.read(script, QStringLiteral("000001"));
        QVERIFY2(history, qPrintable(reader.errorString()));
        QCOMPARE(*history, expected);
    }

    // A weekend point is a closed day; a weekday point is one when the next point's growth is measured from
    // the trading day before it, within the growth's rounding, and not from it.
    void marksClosedDays_data()
    {
        // Each ScriptDay gives a day, its unit value, an optional accumulated value and the site's
        // growth in percent.
        QTest::addColumn<QList<ScriptDay>>("days");
        QTest::addColumn<QList<bool>>("tradingDays");
        const QList<ScriptDay> yearEnd = yearEndOnAWeekend();
        // The points are Thursday, Friday, Sunday, holiday Monday, Tuesday and Wednesday. The
        // Sunday is closed as a weekend; the Monday is closed because Tuesday's growth fits
        // Friday's value and not Monday's.
        QTest::newRow("a year's end on a Sunday, a holiday Monday")
            << yearEnd << QList<bool>{true, true, false, false, true, true};
        QList<ScriptDay> mondayTraded = yearEnd;
        // Tuesday's growth is set to one measured from Monday, so Monday stays a trading day.
        mondayTraded[4].growth = -1.58;
        QTest::newRow("Tuesday's growth from Monday")
            << mondayTraded << QList<bool>{true, true, false, true, true, true};
        QList<ScriptDay> unchanged = yearEnd;
        // With Monday equal to Friday's 1.2000 the growth fits both days, and a weekday is marked
        // closed only when the growth fits the day before it and not the day itself.
        unchanged[3].unitValue = 1.2000;
        unchanged[3].growth = 0.0;
        QTest::newRow("Monday unchanged: both fit") << unchanged << QList<bool>{true, true, false, true, true, true};
        QList<ScriptDay> neither = yearEnd;
        // A growth of −3 % fits neither day, so Monday stays a trading day.
        neither[4].growth = -3.0;
        QTest::newRow("neither fits") << neither << QList<bool>{true, true, false, true, true, true};
        // The Mid-Autumn holiday of 2019, when the site gave growths with 4 decimals.
        const QList<ScriptDay> midAutumn{{QDate(2019, 9, 12), 1.2000, {}, 0.1},
                                         {QDate(2019, 9, 13), 1.1990, {}, -0.0833},
                                         {QDate(2019, 9, 16), 1.1800, {}, -1.6667}};
        // Monday's 1.1800 over Thursday's 1.2000 is −1.6667 %, the growth given; measured from
        // Friday's 1.1990 it would be −1.5847 %, so Friday is marked closed.
        QTest::newRow("4 decimals before 2021") << midAutumn << QList<bool>{true, false, true};
        QList<ScriptDay> roundedTooFar = midAutumn;
        // Rounded to −1.67, the growth is 0.0033 away from −1.6667, more than 4-decimal rounding
        // allows, so Friday stays a trading day.
        roundedTooFar[2].growth = -1.67;
        QTest::newRow("2 decimals do not fit before 2021") << roundedTooFar << QList<bool>{true, true, true};
        // Saturday's point is closed as a weekend day. Monday's 1 % fits Friday and Saturday
        // alike, since both are 1.0.
        const QList<ScriptDay> saturday{
            {QDate(2024, 6, 28), 1.0, {}, 0.0}, {QDate(2024, 6, 29), 1.0, {}, 0.0}, {QDate(2024, 7, 1), 1.01, {}, 1.0}};
        QTest::newRow("a half year's end on a Saturday") << saturday << QList<bool>{true, false, true};
    }
    void marksClosedDays()
    {
        QFETCH(QList<ScriptDay>, days);
        QFETCH(QList<bool>, tradingDays);
        NetValueScript reader;
        const auto history = reader.read(netValueScript("000001", days), QStringLiteral("000001"));
        QVERIFY2(history, qPrintable(reader.errorString()));
        QList<bool> marks;
        for (const NetValuePoint& point : *history)
            marks.append(point.tradingDay);
        QCOMPARE(marks, tradingDays);
        // The closed days' values are kept: they are real published values.
        QCOMPARE(history->size(), days.size());
        // Index 1 is a closed day in several rows, and its value is kept as given.
        QCOMPARE(history->at(1).unitValue, days.at(1).unitValue);
    }

    void readsTheYearEndAsTheLedgerAndChartSeeIt()
    {
        NetValueScript reader;
        // Reading the year-end script gives exactly the history that the other chart tests use as
        // yearEndOnAWeekendHistory.
        QCOMPARE(*reader.read(netValueScript("000001", yearEndOnAWeekend()), QStringLiteral("000001")),
                 yearEndOnAWeekendHistory());
    }

    void readsPayoutsAndSplits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("payoutPerShare");
        QTest::addColumn<double>("splitRatio");
        QTest::newRow("cash per share") << "分红：每份派现金0.0150元" << 0.015 << 0.0;
        // An amount per ten shares is divided by ten: 0.15 / 10 = 0.015.
        QTest::newRow("cash per ten shares") << "分红：每10份派现金0.15元" << 0.015 << 0.0;
        QTest::newRow("cash per fund share") << "每份基金份额派现金0.2元" << 0.2 << 0.0;
        QTest::newRow("split") << "拆分：每份基金份额折算1.0203份" << 0.0 << 1.0203;
        QTest::newRow("split, short form") << "拆分：每份基金份额分拆3份" << 0.0 << 3.0;
        QTest::newRow("conversion") << "折算：每份基金份额折算0.9876份" << 0.0 << 0.9876;
        // Empty text, other notes and a note without an amount all give 0 for both values.
        QTest::newRow("empty") << "" << 0.0 << 0.0;
        QTest::newRow("other text") << "暂停申购" << 0.0 << 0.0;
        QTest::newRow("no amount") << "分红：每份派现金元" << 0.0 << 0.0;
    }
    void readsPayoutsAndSplits()
    {
        QFETCH(QString, text);
        QFETCH(double, payoutPerShare);
        QFETCH(double, splitRatio);
        const NetValueScript::DayNote note = NetValueScript::readDayNote(text);
        QCOMPARE(note.payoutPerShare, payoutPerShare);
        QCOMPARE(note.splitRatio, splitRatio);
    }

    void refusesBadScripts_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");
        // A missing variable is reported together with the fund code.
        QTest::newRow("no unit values")
            << QByteArray("var Data_ACWorthTrend = " + TwoPairs + ";")
            << QStringLiteral("网站的答复里没有净值数据 Data_netWorthTrend，也许网站不认识基金 000001。");
        QTest::newRow("no accumulated values")
            << QByteArray("var Data_netWorthTrend = " + TwoUnits + ";")
            << QStringLiteral("网站的答复里没有净值数据 Data_ACWorthTrend，也许网站不认识基金 000001。");
        QTest::newRow("an error page of the site")
            << QByteArray("<html><body>404 您访问的页面不存在</body></html>")
            << QStringLiteral("网站的答复里没有净值数据 Data_netWorthTrend，也许网站不认识基金 000001。");
        // The first 120 bytes end inside the unit-value array.
        QTest::newRow("cut short") << script(TwoUnits, TwoPairs).left(120)
                                   << QStringLiteral("网站的答复不完整：净值数据 Data_netWorthTrend 中途断了。");
        QTest::newRow("broken item") << script("[" + unit(Day1, "1.5") + ",{\"x\":" + Day2 + ",\"y\"}]", TwoPairs)
                                     << QStringLiteral("网站的净值数据 Data_netWorthTrend 格式不对：");
        QTest::newRow("stray character") << script("[" + unit(Day1, "1.5") + " x]", TwoPairs)
                                         << QStringLiteral("网站的净值数据 Data_netWorthTrend 格式不对：");
        QTest::newRow("number written wrongly") << script(TwoUnits, "[[" + Day1 + ",2.5.1]]")
                                                << QStringLiteral("网站的净值数据 Data_ACWorthTrend 格式不对：");
        QTest::newRow("trailing comma") << script("[" + unit(Day1, "1.5") + ",]", TwoPairs)
                                        << QStringLiteral("网站的净值数据 Data_netWorthTrend 格式不对：");
        // An item nested 100 brackets deep is refused with a nesting message.
        QTest::newRow("nested beyond any item of the site")
            << script("[{\"x\":" + Day1 + ",\"y\":1.5,\"deep\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}]",
                      TwoPairs)
            << QStringLiteral("网站的净值数据 Data_netWorthTrend 格式不对：嵌套太深");
        // A unit value must be a positive number; a quoted value, null and 0 are all refused.
        QTest::newRow("value in quotes") << script("[" + unit(Day1, "\"1.5\"") + "]", TwoPairs)
                                         << QStringLiteral("网站的单位净值里有不是正数的值。");
        QTest::newRow("unit value null") << script("[" + unit(Day1, "null") + "]", TwoPairs)
                                         << QStringLiteral("网站的单位净值里有不是正数的值。");
        QTest::newRow("unit value 0") << script("[" + unit(Day1, "0") + "]", TwoPairs)
                                      << QStringLiteral("网站的单位净值里有不是正数的值。");
        // x must be a number of milliseconds, so a date text is refused.
        QTest::newRow("day not a number") << script("[{\"x\":\"2024-01-02\",\"y\":1.5}]", TwoPairs)
                                          << QStringLiteral("网站的净值数据里有不是日期的值。");
        QTest::newRow("accumulated pair without value")
            << script(TwoUnits, "[[" + Day1 + "]]") << QStringLiteral("网站的累计净值里有不是正数的值。");
        QTest::newRow("accumulated value text")
            << script(TwoUnits, "[[" + Day1 + ",\"2.5\"]]") << QStringLiteral("网站的累计净值里有不是正数的值。");
        // Days must rise strictly; the message names the day that breaks the order, 2024-01-02
        // here.
        QTest::newRow("days out of order") << script("[" + unit(Day2, "1.6") + "," + unit(Day1, "1.5") + "]", TwoPairs)
                                           << QStringLiteral("网站的净值数据日期顺序不对或有重复（2024-01-02）。");
        QTest::newRow("day repeated") << script("[" + unit(Day1, "1.5") + "," + unit(Day1, "1.6") + "]", TwoPairs)
                                      << QStringLiteral("网站的净值数据日期顺序不对或有重复（2024-01-02）。");
        // The accumulated pairs are checked for order too, and the message names 2024-01-03.
        QTest::newRow("accumulated day repeated")
            << script(TwoUnits, "[[" + Day2 + ",2.5],[" + Day2 + ",2.6]]")
            << QStringLiteral("网站的净值数据日期顺序不对或有重复（2024-01-03）。");
        QTest::newRow("empty history") << script("[]", "[]") << QStringLiteral("网站没有基金 000001 的净值数据。");
        // With two fS_code values the first is the one checked, so 110022 is named.
        QTest::newRow("another fund") << QByteArray("var fS_code = \"110022\";" + script(TwoUnits, TwoPairs))
                                      << QStringLiteral("网站送来的是基金 110022 的净值，不是 000001 的。");
    }
    void refusesBadScripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        NetValueScript reader;
        QVERIFY(!reader.read(script, QStringLiteral("000001")));
        // startsWith leaves room for detail the reader adds after the message.
        QVERIFY2(reader.errorString().startsWith(message), qPrintable(reader.errorString()));
    }

    void daysAreBeijingDays_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QDate>("day");
        // 2018-09-04 16:00 UTC is midnight in Beijing.
        QTest::newRow("Beijing midnight") << qint64(1536076800000) << QDate(2018, 9, 5);
        // One millisecond before Beijing midnight is still the day before.
        QTest::newRow("a millisecond before") << qint64(1536076799999) << QDate(2018, 9, 4);
        // −28,800,000 ms is eight hours before 1970-01-01 00:00 UTC, which is Beijing midnight of
        // 1970-01-01. One millisecond less must give 1969-12-31, so negative times round down
        // rather than toward zero.
        QTest::newRow("before 1970") << qint64(-28800000 - 1) << QDate(1969, 12, 31);
        QTest::newRow("1970 Beijing midnight") << qint64(-28800000) << QDate(1970, 1, 1);
    }
    void daysAreBeijingDays()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QDate, day);
        QCOMPARE(NetValueScript::beijingDate(milliseconds), day);
    }
};

QTEST_GUILESS_MAIN(NetValueScriptTest)
#include "NetValueScriptTest.moc"
