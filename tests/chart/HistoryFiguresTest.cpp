/*
 * Checks computeFigures and rangeStart. computeFigures derives return, yearly return, yearly
 * volatility, maximum drawdown with its dates and Sharpe ratio from a NetValueHistory, starting at
 * a given index. rangeStart picks the index at which a ChartRange begins. Expected numbers are
 * worked out in the comments by the rows and compared through sameFigure, with orNaN turning an
 * empty optional into NaN. The year-end history from NetValueScripts checks that closed days are
 * skipped both in the figures and in a range's first point.
 */
#include "HistoryFigures.h"

#include "NetValueScripts.h"
#include "OptionalFigure.h"

#include <QTest>

#include <cmath>

namespace {

// Consecutive days from 2024-01-01 with these accumulated values, unit values 0.5 below them.
NetValueHistory dailyHistory(const QList<double>& accumulated)
{
    // Unit values 0.5 below the accumulated ones change by a different ratio: accumulated 1.0 to
    // 1.1 is +10 %, unit 0.5 to 0.6 is +20 %. Each row's expected figures therefore show that
    // accumulated values are used.
    NetValueHistory history;
    for (qsizetype i = 0; i < accumulated.size(); ++i)
        history.append({QDate(2024, 1, 1).addDays(i), accumulated.at(i) - 0.5, accumulated.at(i)});
    return history;
}

// Ten points on uneven dates; from 2024-06-20 on, the unit values run 0.05 below the accumulated
// ones, as after a payout.
const NetValueHistory TenDays{
    {QDate(2023, 1, 3), 1.0, 1.0},   {QDate(2023, 6, 1), 1.1, 1.1},   {QDate(2023, 12, 1), 1.2, 1.2},
    {QDate(2024, 3, 1), 0.9, 0.9},   {QDate(2024, 5, 6), 1.05, 1.05}, {QDate(2024, 6, 3), 0.8, 0.8},
    {QDate(2024, 6, 20), 0.95, 1.0}, {QDate(2024, 7, 1), 1.0, 1.05},  {QDate(2024, 7, 2), 1.01, 1.06},
    {QDate(2024, 7, 3), 1.02, 1.07},
};

} // namespace

// Lets NetValueHistory and ChartRange be used as data columns.
Q_DECLARE_METATYPE(NetValueHistory)
Q_DECLARE_METATYPE(ChartRange)

class HistoryFiguresTest : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<NetValueHistory>("history");
        QTest::addColumn<double>("riskFree");
        QTest::addColumn<double>("totalReturn");
        QTest::addColumn<double>("annualised");
        QTest::addColumn<double>("volatility");
        QTest::addColumn<double>("drawdown");
        QTest::addColumn<QDate>("peak");
        QTest::addColumn<QDate>("trough");
        QTest::addColumn<double>("sharpe");
        // NaN in a row marks a figure that is expected to be absent.
        const double nan = std::nan("");

        // 1.1 after one year of 365 days is 10 % a year, 1.21 after two years too.
        QTest::newRow("one year up 10 %")
            << NetValueHistory{{QDate(2023, 1, 1), 1.0, 1.0}, {QDate(2024, 1, 1), 1.1, 1.1}} << 0.0 << 0.1 << 0.1 << nan
            << 0.0 << QDate() << QDate() << nan;
        // Two yearly returns of 10 % each have a sample deviation of 0, so the Sharpe ratio, which
        // would divide by it, is absent. The single return in the row above has no deviation at
        // all.
        QTest::newRow("two years up 10 % each") << NetValueHistory{{QDate(2022, 1, 1), 1.0, 1.0},
                                                                   {QDate(2023, 1, 1), 1.1, 1.1},
                                                                   {QDate(2024, 1, 1), 1.21, 1.21}}
                                                << 0.0 << 0.21 << 0.1 << 0.0 << 0.0 << QDate() << QDate() << nan;
        // Daily returns +10 %, -10 %, +10 %, -10 %: mean 0, sample deviation sqrt(0.04 / 3) = 0.1154701,
        // times sqrt(250) = 1.8257419; the deepest fall is from 1.1 to 0.9801, 10.9 %; 0.9801 after 4 days
        // is (0.9801)^(365/4) - 1 a year. With a risk-free rate of 2.5 % a year the Sharpe ratio is
        // (0 - 0.025 / 250) / 0.1154701 * sqrt(250).
        QTest::newRow("up and down") << dailyHistory({1.0, 1.1, 0.99, 1.089, 0.9801}) << 2.5 << -0.0199 << -0.8402566
                                     << 1.8257419 << 0.109 << QDate(2024, 1, 2) << QDate(2024, 1, 5) << -0.0136931;
        // Daily returns +20 %, -1/3, +62.5 %, -20 %: sample deviation 0.4322302, mean 0.0729167.
        QTest::newRow("deepest of two falls")
            << dailyHistory({1.0, 1.2, 0.8, 1.3, 1.04}) << 0.0 << 0.04 << 34.8337460 << 6.8341590 << 1.0 / 3
            << QDate(2024, 1, 2) << QDate(2024, 1, 3) << 2.6673606;
        // A payout lowers the unit value, not the accumulated one.
        QTest::newRow("payout") << NetValueHistory{{QDate(2023, 1, 1), 1.0, 1.0}, {QDate(2024, 1, 1), 0.95, 1.1}} << 0.0
                                << 0.1 << 0.1 << nan << 0.0 << QDate() << QDate() << nan;
        // With the accumulated value missing, the figures come from unit values: 0.95 / 1.0 − 1 =
        // −5 %, which is also a 5 % fall between the two dates.
        QTest::newRow("unit values where an accumulated value is missing")
            << NetValueHistory{{QDate(2023, 1, 1), 1.0, 1.0}, {QDate(2024, 1, 1), 0.95, std::nullopt}} << 0.0 << -0.05
            << -0.05 << nan << 0.05 << QDate(2023, 1, 1) << QDate(2024, 1, 1) << nan;
    }
    void figures()
    {
        QFETCH(NetValueHistory, history);
        QFETCH(double, riskFree);
        // Starts at index 0 and passes the row's risk-free rate in percent a year.
        const auto figures = computeFigures(history, 0, riskFree);
        QVERIFY(figures);
        QFETCH(double, totalReturn);
        QFETCH(double, annualised);
        QFETCH(double, volatility);
        QFETCH(double, drawdown);
        QFETCH(QDate, peak);
        QFETCH(QDate, trough);
        QFETCH(double, sharpe);
        // From index 0 the figures span the whole history.
        QCOMPARE(figures->from, history.constFirst().date);
        QCOMPARE(figures->to, history.constLast().date);
        QVERIFY2(sameFigure(figures->totalReturn, totalReturn), qPrintable(QString::number(figures->totalReturn)));
        QVERIFY2(sameFigure(orNaN(figures->annualisedReturn), annualised),
                 qPrintable(QString::number(orNaN(figures->annualisedReturn))));
        QVERIFY2(sameFigure(orNaN(figures->annualisedVolatility), volatility),
                 qPrintable(QString::number(orNaN(figures->annualisedVolatility))));
        QVERIFY2(sameFigure(figures->maximumDrawdown, drawdown), qPrintable(QString::number(figures->maximumDrawdown)));
        QCOMPARE(figures->drawdownPeak, peak);
        QCOMPARE(figures->drawdownTrough, trough);
        QVERIFY2(sameFigure(orNaN(figures->sharpeRatio), sharpe),
                 qPrintable(QString::number(orNaN(figures->sharpeRatio))));
    }

    // A closed day's point is no day of the daily returns: the figures are those of the history without it,
    // the next trading day's return measured from the trading day before.
    void closedDaysAreNoDailyReturn_data()
    {
        QTest::addColumn<NetValueHistory>("history");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const NetValueHistory yearEnd = yearEndOnAWeekendHistory();
        QTest::newRow("Sunday and a holiday Monday") << yearEnd << QDate(2023, 12, 28) << QDate(2024, 1, 3);
        // Starting on the Sunday, the figures begin at the first trading day, 2024-01-02.
        QTest::newRow("starting on the closed days") << yearEnd.mid(2) << QDate(2024, 1, 2) << QDate(2024, 1, 3);
        // Ending on the holiday Monday, they end at the last trading day, Friday 2023-12-29.
        QTest::newRow("ending on the closed days") << yearEnd.first(4) << QDate(2023, 12, 28) << QDate(2023, 12, 29);
    }
    void closedDaysAreNoDailyReturn()
    {
        QFETCH(NetValueHistory, history);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        NetValueHistory tradingDays;
        // The expected figures come from the same history with its closed points removed.
        for (const NetValuePoint& point : std::as_const(history)) {
            if (point.tradingDay)
                tradingDays.append(point);
        }
        const auto figures = computeFigures(history, 0, 1.5);
        const auto expected = computeFigures(tradingDays, 0, 1.5);
        QVERIFY(figures && expected);
        QCOMPARE(figures->from, from);
        QCOMPARE(figures->to, to);
        QCOMPARE(expected->from, from);
        QCOMPARE(expected->to, to);
        QVERIFY(sameFigure(figures->totalReturn, expected->totalReturn));
        QVERIFY(sameFigure(orNaN(figures->annualisedReturn), orNaN(expected->annualisedReturn)));
        QVERIFY(sameFigure(orNaN(figures->annualisedVolatility), orNaN(expected->annualisedVolatility)));
        QVERIFY(sameFigure(figures->maximumDrawdown, expected->maximumDrawdown));
        QCOMPARE(figures->drawdownPeak, expected->drawdownPeak);
        QCOMPARE(figures->drawdownTrough, expected->drawdownTrough);
        QVERIFY(sameFigure(orNaN(figures->sharpeRatio), orNaN(expected->sharpeRatio)));
    }

    void closedDaysGiveTheDailyReturnsOfTheTradingDays()
    {
        // Thursday to Friday 1.2050 to 1.2000, Friday to Tuesday 1.2000 to 1.1800, Tuesday to Wednesday
        // 1.1800 to 1.1918: three daily returns, of which the sample deviation times sqrt(250) is the yearly
        // volatility; the fall from Thursday's 1.2050 to Tuesday's 1.1800 is the deepest.
        const auto figures = computeFigures(yearEndOnAWeekendHistory(), 0, 0.0);
        QVERIFY(figures);
        const QList<double> returns{1.2 / 1.205 - 1, 1.18 / 1.2 - 1, 1.1918 / 1.18 - 1};
        const double mean = (returns.at(0) + returns.at(1) + returns.at(2)) / 3;
        double squares = 0;
        for (const double dailyReturn : returns)
            squares += (dailyReturn - mean) * (dailyReturn - mean);
        // Dividing the squares by 2, one less than the number of returns, gives the sample
        // variance.
        QVERIFY2(sameFigure(*figures->annualisedVolatility, std::sqrt(squares / 2) * std::sqrt(250.0)),
                 qPrintable(QString::number(*figures->annualisedVolatility)));
        // Thursday's 1.2050 to Wednesday's 1.1918.
        QVERIFY(sameFigure(figures->totalReturn, 1.1918 / 1.205 - 1));
        QVERIFY(sameFigure(figures->maximumDrawdown, 1 - 1.18 / 1.205));
        // The trough is Tuesday's 1.1800.
        QCOMPARE(figures->drawdownTrough, QDate(2024, 1, 2));
    }

    void rangeStartsOnATradingDay_data()
    {
        QTest::addColumn<NetValueHistory>("history");
        QTest::addColumn<QDate>("from");
        const NetValueHistory yearEnd = yearEndOnAWeekendHistory();
        // The last day is 2024-02-01, and a month back is 2024-01-01, the holiday Monday, so the
        // range starts at the Friday before.
        QTest::newRow("a month back is the holiday")
            << yearEnd + NetValueHistory{{QDate(2024, 2, 1), 1.2, 1.2}} << QDate(2023, 12, 29);
        // A month back from 2024-01-31 is the Sunday 2023-12-31, so the range again starts at the
        // Friday.
        QTest::newRow("a month back is the Sunday")
            << yearEnd + NetValueHistory{{QDate(2024, 1, 31), 1.2, 1.2}} << QDate(2023, 12, 29);
        // Without the Thursday and Friday, no trading point comes before the holiday, and the
        // range starts on the holiday itself.
        QTest::newRow("no trading day before the closed ones")
            << yearEnd.mid(2) + NetValueHistory{{QDate(2024, 2, 1), 1.2, 1.2}} << QDate(2024, 1, 1);
    }
    void rangeStartsOnATradingDay()
    {
        QFETCH(NetValueHistory, history);
        QFETCH(QDate, from);
        // An index into the history, or −1.
        const qsizetype first = rangeStart(history, ChartRange::OneMonth);
        QVERIFY(first >= 0);
        QCOMPARE(history.at(first).date, from);
    }

    void needsTwoPoints()
    {
        QVERIFY(!computeFigures({}, 0, 0.0));
        // The last point alone gives no figures; the last two do.
        QVERIFY(!computeFigures(TenDays, TenDays.size() - 1, 0.0));
        QVERIFY(computeFigures(TenDays, TenDays.size() - 2, 0.0));
    }

    void rangeStartsAtTheValueBeforeIt_data()
    {
        QTest::addColumn<ChartRange>("range");
        QTest::addColumn<QDate>("from");
        // TenDays ends on 2024-07-03; a month back is 2024-06-03, which is listed and taken.
        QTest::newRow("1月 on a listed day") << ChartRange::OneMonth << QDate(2024, 6, 3);
        // Three months back is 2024-04-03, which is not listed, so the range starts at the point
        // before it, 2024-03-01.
        QTest::newRow("3月 from the day before") << ChartRange::ThreeMonths << QDate(2024, 3, 1);
        // Six months back, 2024-01-03, falls back to 2023-12-01.
        QTest::newRow("6月") << ChartRange::SixMonths << QDate(2023, 12, 1);
        // A year back, 2023-07-03, falls back to 2023-06-01.
        QTest::newRow("1年") << ChartRange::OneYear << QDate(2023, 6, 1);
        // Three years back lies before the first point, so the range starts at the first point.
        QTest::newRow("3年 longer than the history") << ChartRange::ThreeYears << QDate(2023, 1, 3);
        QTest::newRow("全部") << ChartRange::All << QDate(2023, 1, 3);
    }
    void rangeStartsAtTheValueBeforeIt()
    {
        QFETCH(ChartRange, range);
        QFETCH(QDate, from);
        const qsizetype first = rangeStart(TenDays, range);
        QVERIFY(first >= 0);
        QCOMPARE(TenDays.at(first).date, from);
        // An empty history gives −1 for every range.
        QCOMPARE(rangeStart({}, range), qsizetype(-1));
    }
};

QTEST_GUILESS_MAIN(HistoryFiguresTest)
#include "HistoryFiguresTest.moc"
