/*
 * Checks the portfolio path against figures worked out by hand. portfolioPath turns LedgerRecords
 * (purchases, sales, plans, recorded payouts and per-fund histories) into one point per trading
 * day, holding the market value, net invested, cash received, profit and a time-weighted growth
 * index. Given a benchmark history it adds benchmark growth, and it lists the codes it left out.
 * pathFigures summarises a path over a PathRange: returns, drawdown, per-year and per-month
 * results and a yearly rate. currentAllocation splits today's value by fund and by category. Most
 * tests start from PortfolioPathCase::records(), change one thing and compare the affected points.
 */
#include "PortfolioPath.h"

#include "PortfolioPathCase.h"

#include <QTest>

#include <cmath>

namespace {

// An absolute tolerance: with values in the thousands this asks for agreement to about twelve
// significant digits, so no rounding to cents is allowed.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) < 1e-9;
}

// One purchase of 1000 on the history's first day, nothing after it.
LedgerRecords singleHolding(const NetValueHistory& history, bool reinvested)
{
    LedgerRecords records;
    // The fee is a percentage; the first point's growth of 0.985 below is 1 − 1.5 %.
    records.purchases = {PortfolioPathCase::purchase(1, history.constFirst().date, 1000, 1.5)};
    records.histories.insert(PortfolioPathCase::Code, history);
    // Marks the fund's payouts as reinvested rather than paid in cash.
    if (reinvested)
        records.reinvested.insert(PortfolioPathCase::Code);
    return records;
}

} // namespace

// Declared so that QTest data columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(NetValueHistory)
Q_DECLARE_METATYPE(PathRange)

class PortfolioPathTest : public QObject
{
    Q_OBJECT

private slots:
    // from and to are indexes into the trading days only. The expected growth between them is the
    // product of each day's factor.
    void singleHoldingGrowsAsItsUnitValue_data()
    {
        using PortfolioPathCase::day;
        QTest::addColumn<NetValueHistory>("history");
        QTest::addColumn<bool>("reinvested");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const NetValueHistory plain{day(3, 4, 1.00), day(3, 5, 1.10), day(3, 6, 0.99), day(3, 7, 1.05)};
        const NetValueHistory payout{day(3, 4, 1.00), day(3, 5, 1.10), day(3, 6, 0.95, 0.15), day(3, 7, 1.00)};
        // Whole path: 2.10 / 2.00 × (2 × 1.04) / 2.10 × 1.10 / 1.04 = 1.10.
        const NetValueHistory split{day(3, 4, 2.00), day(3, 5, 2.10), day(3, 6, 1.04, 0, 2.0), day(3, 7, 1.10)};
        // The 8th is closed, so the trading days are the 4th, 5th, 6th and 11th. The whole path
        // gives 1.05 × (2.5 × 0.70 + 0.30) / 2.10 × 0.72 / 0.70 ≈ 1.0543.
        const NetValueHistory both{day(3, 4, 2.00), day(3, 5, 2.10), day(3, 6, 0.70, 0.30, 2.5),
                                   day(3, 8, 0.75, 0, 0, false), day(3, 11, 0.72)};
        QTest::newRow("no payout, whole path") << plain << false << 0 << 3;
        QTest::newRow("no payout, inner days") << plain << false << 1 << 2;
        QTest::newRow("payout in cash") << payout << false << 0 << 3;
        // Starts at the 5th. The expected factors are the same as for cash, (0.95 + 0.15) / 1.10 ×
        // 1.00 / 0.95 ≈ 1.0526, so reinvesting must not change growth.
        QTest::newRow("payout reinvested") << payout << true << 1 << 3;
        QTest::newRow("split") << split << false << 0 << 3;
        QTest::newRow("payout and split on one day, closed day after") << both << false << 0 << 3;
    }

    void singleHoldingGrowsAsItsUnitValue()
    {
        QFETCH(NetValueHistory, history);
        QFETCH(bool, reinvested);
        QFETCH(int, from);
        QFETCH(int, to);
        // nullptr: no benchmark, so the benchmark column goes unchecked here.
        const PortfolioPath path = portfolioPath(singleHolding(history, reinvested), PortfolioPathCase::Today, nullptr);
        // The closed day is no point of the path.
        NetValueHistory trading;
        for (const NetValuePoint& point : history) {
            if (point.tradingDay)
                trading.append(point);
        }
        // Exactly one point per trading day, so index i of the path and of trading are the same
        // day.
        QCOMPARE(path.points.size(), trading.size());
        // A payout on a day belongs to the shares held the day before, then the split multiplies them.
        double expected = 1;
        for (int i = from + 1; i <= to; ++i) {
            const NetValuePoint& point = trading.at(i);
            const double split = point.splitRatio > 0 ? point.splitRatio : 1;
            // For example, a day with a split of 2 at 1.04 after 2.10 contributes (1.04 × 2 + 0) /
            // 2.10.
            expected *= (point.unitValue * split + point.payoutPerShare) / trading.at(i - 1).unitValue;
        }
        // The ratio of two growth indexes cancels the purchase fee paid on the first day, leaving
        // only the unit value's movement.
        const double growth = path.points.at(to).growth / path.points.at(from).growth;
        QVERIFY2(near(growth, expected), qPrintable(QStringLiteral("%1 != %2").arg(growth).arg(expected)));
        // The fund as its own benchmark grows the same way over the path's days.
        QList<QDate> days;
        for (int i = from; i <= to; ++i)
            days.append(trading.at(i).date);
        // Given the full history, closed day included, and only the dates from..to,
        // heldShareGrowth's last value must equal the same product; its growth is measured from
        // the first date given.
        QVERIFY(near(*heldShareGrowth(history, days).constLast(), expected));
        // The first day loses the subscription fee of 1.5 %.
        QVERIFY(near(path.points.constFirst().growth, 0.985));
    }

    void everyPointAgreesWithTheHandComputation_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("marketValue");
        QTest::addColumn<double>("netInvested");
        QTest::addColumn<double>("cashReceived");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("growth");
        QTest::addColumn<double>("benchmark");
        // 4th: 990 shares at 1.00 = 990; invested 1000; profit -10; growth 990 / (0 + 1000).
        // Benchmark 2.00: 1 from here.
        QTest::newRow("first purchase") << QDate(2024, 3, 4) << 990.0 << 1000.0 << 0.0 << -10.0 << 0.99 << 1.0;
        // 5th: 1990 shares at 1.10 = 2189; invested 2100; profit 89; factor 2189 / (990 + 1100).
        // Benchmark 2.20 / 2.00 = 1.1.
        QTest::newRow("second purchase") << QDate(2024, 3, 5) << 2189.0 << 2100.0 << 0.0 << 89.0 << 0.99 * 2189 / 2090
                                         << 1.1;
        // 6th: 0.10 × 1990 = 199 in cash; 1990 at 1.20 = 2388; profit 2388 − 2100 + 199 = 487;
        // factor (2388 + 199) / 2189. Benchmark (2.00 + 0.20) / 2.20 = 1: still 1.1.
        QTest::newRow("payout") << QDate(2024, 3, 6) << 2388.0 << 2100.0 << 199.0 << 487.0 << 0.99 * 2587 / 2090 << 1.1;
        // 7th: 500 sold at 1.00 less 0.5 % = 497.50; 1490 left = 1490; invested 2100 − 497.5 = 1602.5;
        // profit 1490 − 1602.5 + 199 = 86.5; factor (1490 + 497.5) / 2388. No benchmark value: still 1.1.
        const double afterSale = 0.99 * 2587 / 2090 * 1987.5 / 2388;
        // afterSale is the base for the later rows. The sale proceeds of 497.5 count as money out
        // on the sale day, so the 7th's factor is (1490 + 497.5) / 2388, not 1490 / 2388.
        QTest::newRow("sale") << QDate(2024, 3, 7) << 1490.0 << 1602.5 << 199.0 << 86.5 << afterSale << 1.1;
        // 8th: 1490 at 1.05 = 1564.5; profit 161; factor 1.05. Benchmark 2.31 / 2.00 × 1.1 = 1.2705.
        QTest::newRow("no flow") << QDate(2024, 3, 8) << 1564.5 << 1602.5 << 199.0 << 161.0 << afterSale * 1.05
                                 << 1.2705;
        // 11th (Saturday's 540 buys 500 shares at 1.08): 1990 at 1.08 = 2149.2; invested 2142.5;
        // profit 2149.2 − 2142.5 + 199 = 205.7; factor 2149.2 / (1564.5 + 540).
        // Benchmark split 2: 2 × 1.21 / 2.31 × 1.2705 = 1.331.
        QTest::newRow("purchase on a closed day")
            << QDate(2024, 3, 11) << 2149.2 << 2142.5 << 199.0 << 205.7 << afterSale * 1.05 * 2149.2 / 2104.5 << 1.331;
    }

    // One path for the whole week with the benchmark. Each row finds its point by date, and six
    // points means the closed Saturday is not among them.
    void everyPointAgreesWithTheHandComputation()
    {
        QFETCH(QDate, date);
        QFETCH(double, marketValue);
        QFETCH(double, netInvested);
        QFETCH(double, cashReceived);
        QFETCH(double, profit);
        QFETCH(double, growth);
        QFETCH(double, benchmark);
        const NetValueHistory benchmarkHistory = PortfolioPathCase::benchmarkHistory();
        const PortfolioPath path =
            portfolioPath(PortfolioPathCase::records(), PortfolioPathCase::Today, &benchmarkHistory);
        QCOMPARE(path.points.size(), 6);
        QVERIFY(path.leftOut.isEmpty());
        const auto point = std::find_if(path.points.cbegin(), path.points.cend(),
                                        [&date](const PathPoint& point) { return point.date == date; });
        QVERIFY(point != path.points.cend());
        QVERIFY2(near(point->marketValue, marketValue), qPrintable(QString::number(point->marketValue, 'f', 6)));
        QVERIFY(near(point->netInvested, netInvested));
        QVERIFY(near(point->cashReceived, cashReceived));
        QVERIFY2(near(point->profit, profit), qPrintable(QString::number(point->profit, 'f', 6)));
        QVERIFY2(near(point->growth, growth), qPrintable(QString::number(point->growth, 'f', 10)));
        // The benchmark is present even on the 7th, which has no benchmark value; there it keeps
        // the 6th's 1.1.
        QVERIFY(point->benchmarkGrowth);
        QVERIFY2(near(*point->benchmarkGrowth, benchmark), qPrintable(QString::number(*point->benchmarkGrowth)));
    }

    void recordedPayoutTheHistoryLacks_data()
    {
        QTest::addColumn<std::optional<double>>("confirmedShares");
        QTest::addColumn<double>("marketValue");
        QTest::addColumn<double>("cashReceived");
        QTest::addColumn<double>("dayFactor");
        // A statement's payout of 100 on Friday the 8th, which the history does not note. In cash: 1490
        // shares at 1.05 = 1564.5, cash 199 + 100, factor (1564.5 + 100) / 1490.
        QTest::newRow("in cash") << std::optional<double>() << 1564.5 << 299.0 << 1664.5 / 1490;
        // Reinvested as 90 confirmed shares: 1580 at 1.05 = 1659, no cash, factor 1659 / 1490.
        QTest::newRow("confirmed shares") << std::optional<double>(90) << 1659.0 << 199.0 << 1659.0 / 1490;
    }

    void recordedPayoutTheHistoryLacks()
    {
        QFETCH(std::optional<double>, confirmedShares);
        QFETCH(double, marketValue);
        QFETCH(double, cashReceived);
        QFETCH(double, dayFactor);
        LedgerRecords records = PortfolioPathCase::records();
        // A payout of 100 on Friday the 8th, with or without confirmed shares, added to records
        // whose fund history has no payout that day.
        records.recordedPayouts = {{7, PortfolioPathCase::Code, QDate(2024, 3, 8), 100, confirmedShares}};
        const PortfolioPath path = portfolioPath(records, PortfolioPathCase::Today, nullptr);
        QCOMPARE(path.points.size(), 6);
        // Points run 4th, 5th, 6th, 7th, 8th and 11th, so index 4 is Friday and index 3 is
        // Thursday with its 1490.
        const PathPoint& friday = path.points.at(4);
        QCOMPARE(friday.date, QDate(2024, 3, 8));
        QVERIFY2(near(friday.marketValue, marketValue), qPrintable(QString::number(friday.marketValue, 'f', 6)));
        QVERIFY(near(friday.cashReceived, cashReceived));
        QVERIFY(near(friday.growth / path.points.at(3).growth, dayFactor));
    }

    void planPurchaseIsAFlowOfItsDay()
    {
        LedgerRecords records = PortfolioPathCase::records();
        PlanEntry plan;
        plan.id = 1;
        plan.code = PortfolioPathCase::Code;
        plan.name = QStringLiteral("甲");
        plan.amount = 120;
        plan.frequency = PlanFrequency::Weekly;
        // With Qt's numbering, Monday = 1, day 3 is Wednesday. Between the 4th and the 8th that
        // gives one purchase, on the 6th.
        plan.day = 3;
        plan.start = QDate(2024, 3, 4);
        plan.end = QDate(2024, 3, 8);
        records.plans = {plan};
        const PortfolioPath path = portfolioPath(records, PortfolioPathCase::Today, nullptr);
        QCOMPARE(path.points.size(), 6);
        // Wednesday the 6th buys 100 shares at 1.20 after the payout of 0.10 on the 1990 held before:
        // 2090 at 1.20 = 2508, invested 2100 + 120, factor (2508 + 199) / (2189 + 120).
        const PathPoint& wednesday = path.points.at(2);
        QVERIFY(near(wednesday.marketValue, 2508));
        QVERIFY(near(wednesday.netInvested, 2220));
        // The plan's 120 is counted as that day's money in, like a recorded purchase. It enters
        // the factor's denominator: (2508 + 199) / (2189 + 120) = 2707 / 2309.
        QVERIFY(near(wednesday.purchased, 120));
        QVERIFY(near(wednesday.growth / path.points.at(1).growth, 2707.0 / 2309));
        // The sale of 500 leaves 1590 at 1.00; factor (1590 + 497.5) / 2508.
        QVERIFY(near(path.points.at(3).marketValue, 1590));
        // The 7th now starts from 2508, not 2388, so the sale's factor is (1590 + 497.5) / 2508.
        QVERIFY(near(path.points.at(3).growth / wednesday.growth, 2087.5 / 2508));
    }

    void fundWithoutHistoryIsLeftOut()
    {
        LedgerRecords records = PortfolioPathCase::records();
        // 300 of a fund with no history. Its recordedValue of 1.0 does not bring it into the path:
        // the last market value stays at 2149.2.
        PurchaseEntry unknown = PortfolioPathCase::purchase(9, QDate(2024, 3, 5), 300, 0);
        unknown.code = QStringLiteral("999999");
        unknown.recordedValue = 1.0;
        records.purchases.append(unknown);
        const PortfolioPath path = portfolioPath(records, PortfolioPathCase::Today, nullptr);
        QCOMPARE(path.leftOut, QStringList{QStringLiteral("999999")});
        QVERIFY(near(path.points.constLast().marketValue, 2149.2));
        // Without a benchmark history no point carries benchmark growth.
        QVERIFY(!path.points.constLast().benchmarkGrowth);
    }

    void figuresOfTheWholePath()
    {
        const NetValueHistory benchmarkHistory = PortfolioPathCase::benchmarkHistory();
        const PortfolioPath path =
            portfolioPath(PortfolioPathCase::records(), PortfolioPathCase::Today, &benchmarkHistory);
        // Whole-path figures. The total return and profit equal the last point's growth − 1 and
        // profit.
        const auto figures = pathFigures(path, PathRange::All, 0);
        QVERIFY(figures);
        const double growth = path.points.constLast().growth;
        QVERIFY(near(figures->growth.totalReturn, growth - 1));
        QVERIFY(near(figures->profit, 205.7));
        // The deepest fall is the sale day's: from the payout day's close to 1987.5 / 2388 of it.
        QVERIFY(near(figures->growth.maximumDrawdown, 1 - 1987.5 / 2388));
        QCOMPARE(figures->growth.drawdownPeak, QDate(2024, 3, 6));
        QCOMPARE(figures->growth.drawdownTrough, QDate(2024, 3, 7));
        QVERIFY(figures->benchmark);
        QVERIFY(near(figures->benchmark->totalReturn, 0.331));
        // Everything lies in March 2024, so the one year and the one month both carry the whole
        // path's return. March is therefore both the best and the worst month.
        QCOMPARE(figures->years.size(), 1);
        QCOMPARE(figures->years.constFirst().year, 2024);
        QVERIFY(near(figures->years.constFirst().growthReturn, growth - 1));
        QVERIFY(near(figures->years.constFirst().profit, 205.7));
        QVERIFY(near(*figures->years.constFirst().benchmarkReturn, 0.331));
        QCOMPARE(figures->bestMonth->month, 3);
        QVERIFY(near(figures->worstMonth->growthReturn, growth - 1));
        // The flows of the week: -1000, -1100, +199, +497.5, -540 and the 2149.2 held at the end; at the
        // yearly rate they found, their present values add up to nothing.
        QVERIFY(figures->yearlyRate);
        // Purchases are negative and cash received positive. Saturday's 540 is dated the 11th, the
        // day it bought shares, and the final market value closes the list as if sold then.
        const QList<std::pair<QDate, double>> flows{{QDate(2024, 3, 4), -1000}, {QDate(2024, 3, 5), -1100},
                                                    {QDate(2024, 3, 6), 199},   {QDate(2024, 3, 7), 497.5},
                                                    {QDate(2024, 3, 11), -540}, {QDate(2024, 3, 11), 2149.2}};
        double presentValue = 0;
        for (const auto& [date, amount] : flows)
            presentValue += amount / std::pow(1 + *figures->yearlyRate, QDate(2024, 3, 4).daysTo(date) / 365.0);
        QVERIFY2(std::abs(presentValue) < 1e-6, qPrintable(QString::number(presentValue)));
    }

    void rangeStartsAtTheCloseBeforeIt_data()
    {
        QTest::addColumn<PathRange>("range");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<double>("totalReturn");
        QTest::addColumn<int>("years");
        // 1000 bought on 2023-12-27 at 1.00 without a fee, then 1.10, 1.21 (the year's close), 1.331 and
        // 1.4641 in January. This year runs from the close of 2023; a month back from 2024-02-01 reaches
        // 2024-01-01, a holiday, so it starts from the close before it.
        QTest::newRow("all") << PathRange::All << QDate(2023, 12, 26) << 0.4641 << 2;
        // This year runs from 2023's last close at 1.21, giving 1.4641 / 1.21 − 1 = 0.21, and
        // counts one year.
        QTest::newRow("this year") << PathRange::ThisYear << QDate(2023, 12, 29) << 0.21 << 1;
        QTest::newRow("one month") << PathRange::OneMonth << QDate(2023, 12, 29) << 0.21 << 1;
        // Three months back would fall before the purchase, so the range is the whole path,
        // including 2023's year.
        QTest::newRow("three months reach before the purchase")
            << PathRange::ThreeMonths << QDate(2023, 12, 26) << 0.4641 << 2;
    }

    void rangeStartsAtTheCloseBeforeIt()
    {
        QFETCH(PathRange, range);
        QFETCH(QDate, from);
        QFETCH(double, totalReturn);
        QFETCH(int, years);
        NetValueHistory history{{QDate(2023, 12, 27), 1.0},
                                {QDate(2023, 12, 28), 1.1},
                                {QDate(2023, 12, 29), 1.21},
                                {QDate(2024, 1, 2), 1.331},
                                {QDate(2024, 2, 1), 1.4641}};
        LedgerRecords records = singleHolding(history, false);
        // Without a fee the first point is exactly the unit value, so returns are plain ratios of
        // the history.
        records.purchases.first().subscriptionFee = 0;
        // Today is the 1st of February, the history's last day. The third argument of pathFigures
        // is 0 in every call here.
        const auto figures = pathFigures(portfolioPath(records, QDate(2024, 2, 1), nullptr), range, 0);
        QVERIFY(figures);
        QCOMPARE(figures->growth.from, from);
        QCOMPARE(figures->growth.to, QDate(2024, 2, 1));
        QVERIFY(near(figures->growth.totalReturn, totalReturn));
        QCOMPARE(figures->years.size(), years);
        // The last year is 2024 in every row, and its return is always 1.4641 / 1.21 − 1 = 0.21,
        // whatever the range.
        QVERIFY(near(figures->years.constLast().growthReturn, 0.21));
    }

    void allocationByFundAndCategory()
    {
        LedgerRecords records = PortfolioPathCase::records();
        PurchaseEntry other = PortfolioPathCase::purchase(9, QDate(2024, 3, 5), 1000, 0);
        other.code = QStringLiteral("000002");
        other.name = QStringLiteral("乙");
        records.purchases.append(other);
        // 000002 has values only on the 5th and the 11th, so it is valued today at 0.70.
        records.histories.insert(other.code, {PortfolioPathCase::day(3, 5, 1.0), PortfolioPathCase::day(3, 11, 0.7)});
        // Only 000001 has a category; 000002 falls under "未分类", the second category here.
        const QHash<QString, QString> categories{{PortfolioPathCase::Code, QStringLiteral("股票型")}};
        const Allocation allocation = currentAllocation(records, PortfolioPathCase::Today, categories);
        // No redemption fee on the purchases: 1990 shares of 000001 at 1.08 = 2149.2, 1000 shares of 000002
        // at 0.70 = 700.
        QCOMPARE(allocation.byFund.size(), 2);
        QCOMPARE(allocation.byFund.at(0).label, QStringLiteral("000001 甲"));
        QVERIFY(near(allocation.byFund.at(0).marketValue, 2149.2));
        // Each fraction is taken of the total 2149.2 + 700 = 2849.2.
        QVERIFY(near(allocation.byFund.at(1).fraction, 700 / 2849.2));
        QCOMPARE(allocation.byCategory.size(), 2);
        QCOMPARE(allocation.byCategory.at(1).label, QStringLiteral("未分类"));
        QVERIFY(near(allocation.byCategory.at(1).marketValue, 700));
    }
};

QTEST_GUILESS_MAIN(PortfolioPathTest)
#include "PortfolioPathTest.moc"
