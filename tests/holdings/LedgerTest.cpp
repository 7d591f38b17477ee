#include "Holdings.h"
#include "LedgerBook.h"
#include "NetValueScripts.h"
#include "Xirr.h"

#include <QTest>

#include <cmath>

namespace {

const QString Fund = QStringLiteral("000001");

bool near(double actual, double expected, double tolerance = 1e-6)
{
    return std::abs(actual - expected) < tolerance;
}

NetValuePoint day(const QDate& date, double unitValue, double payout = 0, double split = 0)
{
    return {date, unitValue, std::nullopt, payout, split};
}

PurchaseEntry purchase(qint64 id, const QDate& date, double amount, double subscriptionFee = 0,
                       double redemptionFee = 0)
{
    return {id, date, Fund, QStringLiteral("甲"), amount, subscriptionFee, redemptionFee, std::nullopt};
}

// Four days of a fund: 1.00, 1.10, a payout of 0.10 a share (unit value down to 1.00), then 1.05.
LedgerRecords onePayout()
{
    LedgerRecords records;
    records.histories.insert(Fund, {day(QDate(2024, 3, 1), 1.00), day(QDate(2024, 3, 4), 1.10),
                                    day(QDate(2024, 3, 5), 1.00, 0.10), day(QDate(2024, 3, 6), 1.05)});
    records.purchases = {purchase(1, QDate(2024, 3, 1), 1000)};
    return records;
}

const Holding& onlyLot(const HoldingsView& view)
{
    return view.purchases.constFirst();
}

} // namespace

Q_DECLARE_METATYPE(LedgerRecords)

class LedgerTest : public QObject
{
    Q_OBJECT

private slots:
    // The history decides the shares when there is one; the purchase record's value only when there is none.
    void sharesComeFromTheHistory()
    {
        LedgerRecords records = onePayout();
        records.purchases.first().recordedValue = 2.0;      // the accumulated value the calculator asks for
        records.purchases.first().date = QDate(2024, 3, 2); // a Saturday: bought on Monday at 1.10
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 4));
        const Holding& lot = onlyLot(view);
        QCOMPARE(lot.purchaseDate, QDate(2024, 3, 4));
        QVERIFY(near(*lot.buyValue, 1.10));
        QVERIFY(near(*lot.shares, 1000 / 1.10));
        // Valued at the history's last day, 1.05, after the payout of 0.10 a share.
        QVERIFY(near(*lot.profit, 1000 / 1.10 * (1.05 + 0.10) - 1000));
        QVERIFY(lot.note.isEmpty());
        QCOMPARE(lot.valueDate, QDate(2024, 3, 6));

        records.histories.clear();
        records.historyProblems.insert(Fund, QStringLiteral("连接被拒绝"));
        const HoldingsView withoutHistory = valueHoldings(records, QDate(2024, 3, 4));
        const Holding& fallback = onlyLot(withoutHistory);
        QVERIFY(near(*fallback.shares, 500));
        QCOMPARE(fallback.note, QStringLiteral("没有净值历史（连接被拒绝），份额按购买记录里的净值计算"));
    }

    // Profit = market value + cash − cost; reinvested, the cash buys shares at the payout day's value.
    void payoutInCashOrReinvested_data()
    {
        QTest::addColumn<bool>("reinvested");
        QTest::addColumn<double>("shares");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("marketValue");
        QTest::addColumn<double>("profit");
        QTest::newRow("cash") << false << 1000.0 << 100.0 << 1050.0 << 150.0;
        // 1000 shares × 0.10 = 100 yuan buy 100 shares at 1.00.
        QTest::newRow("reinvested") << true << 1100.0 << 0.0 << 1155.0 << 155.0;
    }
    void payoutInCashOrReinvested()
    {
        QFETCH(bool, reinvested);
        QFETCH(double, shares);
        QFETCH(double, cash);
        QFETCH(double, marketValue);
        QFETCH(double, profit);
        LedgerRecords records = onePayout();
        if (reinvested)
            records.reinvested.insert(Fund);
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 6));
        const Holding& lot = onlyLot(view);
        QVERIFY(near(*lot.shares, shares));
        QVERIFY(near(lot.cashReceived, cash));
        QVERIFY(near(*lot.marketValue, marketValue));
        QVERIFY(near(*lot.profit, profit));
        QVERIFY(near(*lot.profit, *lot.marketValue + lot.cashReceived - 1000));
        QVERIFY(near(view.total.profit, profit));
        QCOMPARE(view.events.size(), 1);
        const LedgerEvent& payout = view.events.first();
        QCOMPARE(payout.kind, reinvested ? LedgerEvent::Kind::ReinvestedPayout : LedgerEvent::Kind::CashPayout);
        QCOMPARE(payout.date, QDate(2024, 3, 5));
        QVERIFY(near(*payout.shares, 1000));
        QVERIFY(near(*payout.amount, 100));
        // The cash comes back as a flow of its own: -1000 on 1 March, +100 on 5 March, +1050 on 6 March.
        if (!reinvested) {
            const auto rate = xirr({{QDate(2024, 3, 1), -1000}, {QDate(2024, 3, 5), 100}, {QDate(2024, 3, 6), 1050}});
            QVERIFY(near(*lot.yearlyRate, *rate));
        }
    }

    // A split multiplies the shares; the value, and so the profit, stays as it was.
    void splitKeepsTheProfit()
    {
        LedgerRecords records;
        records.histories.insert(Fund, {day(QDate(2024, 3, 1), 1.00), day(QDate(2024, 3, 4), 1.10)});
        records.purchases = {purchase(1, QDate(2024, 3, 1), 1000)};
        const HoldingsView before = valueHoldings(records, QDate(2024, 3, 4));
        records.histories[Fund].append(day(QDate(2024, 3, 5), 0.55, 0, 2.0));
        const HoldingsView after = valueHoldings(records, QDate(2024, 3, 5));
        QVERIFY(near(*onlyLot(before).shares, 1000));
        QVERIFY(near(*onlyLot(after).shares, 2000));
        QVERIFY(near(*onlyLot(before).profit, 100));
        QVERIFY(near(*onlyLot(after).profit, 100));
        QCOMPARE(after.events.first().kind, LedgerEvent::Kind::Split);
        QVERIFY(near(*after.events.first().shares, 2000));
    }

    // A payout and a split on one day: the payout is per share held before the split, and the shares it buys
    // at the day's value (already split) are not split again. 1000 shares get 0.10 each = 100; at 0.50 that
    // buys 200 new shares beside the 2000 the split makes.
    void payoutAndSplitOnOneDay_data()
    {
        QTest::addColumn<bool>("reinvested");
        QTest::addColumn<double>("shares");
        QTest::addColumn<double>("cash");
        QTest::newRow("cash") << false << 2000.0 << 100.0;
        QTest::newRow("reinvested") << true << 2200.0 << 0.0;
    }

    void payoutAndSplitOnOneDay()
    {
        QFETCH(bool, reinvested);
        QFETCH(double, shares);
        QFETCH(double, cash);
        LedgerRecords records;
        records.histories.insert(Fund, {day(QDate(2024, 3, 1), 1.00), day(QDate(2024, 3, 5), 0.50, 0.10, 2.0)});
        records.purchases = {purchase(1, QDate(2024, 3, 1), 1000)};
        if (reinvested)
            records.reinvested.insert(Fund);
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 5));
        const Holding& lot = onlyLot(view);
        QVERIFY(near(*lot.shares, shares));
        QVERIFY(near(lot.cashReceived, cash));
        // Nothing is gained or lost on the day: 1000 went in and 1100 is there in shares and cash.
        QVERIFY(near(*lot.profit, 100));
        QCOMPARE(view.events.size(), 2);
        QVERIFY(near(*view.events.at(0).amount, 100));
        QCOMPARE(view.events.at(1).kind, LedgerEvent::Kind::Split);
        QVERIFY(near(*view.events.at(1).shares, shares));
    }

    // Sales take the oldest shares first; realised profit is the proceeds after the fee less their cost.
    void salesAreFirstInFirstOut()
    {
        LedgerRecords records;
        records.histories.insert(
            Fund, {day(QDate(2024, 3, 1), 1.00), day(QDate(2024, 3, 4), 1.25), day(QDate(2024, 3, 5), 1.50)});
        records.purchases = {purchase(2, QDate(2024, 3, 4), 1000), purchase(1, QDate(2024, 3, 1), 1000)};
        records.sales = {{7, Fund, QDate(2024, 3, 5), 1200.0, 0.5}};
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 5));
        // Newest first: the lot of 4 March (800 shares) keeps 600, the lot of 1 March is sold whole.
        const Holding& second = view.purchases.at(0);
        const Holding& first = view.purchases.at(1);
        QVERIFY(near(*first.shares, 0));
        QVERIFY(near(*first.costHeld, 0));
        QVERIFY(near(first.realisedProfit, 1000 * 1.5 * 0.995 - 1000));
        QVERIFY(near(*second.shares, 600));
        QVERIFY(near(*second.costHeld, 750));
        QVERIFY(near(second.realisedProfit, 200 * 1.5 * 0.995 - 250));
        QVERIFY(near(*second.unrealisedProfit, 150));
        // 1200 × 1.5 × 0.995 = 1791 came back, 900 is still there, 2000 went in.
        QVERIFY(near(view.total.realisedProfit, 541));
        QVERIFY(near(view.total.profit, 1791 + 900 - 2000));
        QCOMPARE(view.funds.size(), 1);
        QVERIFY(near(*view.funds.first().shares, 600));
        const LedgerEvent& sale = view.events.first();
        QCOMPARE(sale.kind, LedgerEvent::Kind::Sale);
        QVERIFY(sale.problem.isEmpty());
        QVERIFY(near(*sale.amount, 1791));
        QVERIFY(near(*sale.realisedProfit, 541));
    }

    // A monthly plan on the 15th over a hand-made history: the 15th of February is no trading day, so that
    // purchase is made on the 16th. 1000 each at 1.00, 1.25, 0.80 and 1.00 buy 1000 + 800 + 1250 + 1000
    // = 4050 shares, worth 4050 at 1.00 on 19 April, the value's own date (today is the 20th, and a day
    // without a value earns nothing). The XIRR r solves
    //   -1000 - 1000 v^(32/365) - 1000 v^(60/365) - 1000 v^(91/365) + 4050 v^(95/365) = 0, v = 1 / (1 + r),
    // which bisection by hand gives as r = 0.096145 (9.61 % a year; 9.42 % if it ran to today).
    void planBuysOnTradingDays_data()
    {
        QTest::addColumn<QList<QDate>>("skipped");
        QTest::addColumn<int>("purchases");
        QTest::addColumn<double>("shares");
        QTest::addColumn<double>("yearlyRate");
        QTest::newRow("every month") << QList<QDate>{} << 4 << 4050.0 << 0.0961453;
        // Without the purchase at 1.25: 3250 shares for 3000; the rate only has to discount the flows to 0.
        QTest::newRow("February skipped") << QList<QDate>{QDate(2024, 2, 15)} << 3 << 3250.0 << -1.0;
    }
    void planBuysOnTradingDays()
    {
        QFETCH(QList<QDate>, skipped);
        QFETCH(int, purchases);
        QFETCH(double, shares);
        QFETCH(double, yearlyRate);
        LedgerRecords records;
        records.histories.insert(Fund, {day(QDate(2024, 1, 15), 1.00), day(QDate(2024, 2, 16), 1.25),
                                        day(QDate(2024, 3, 15), 0.80), day(QDate(2024, 4, 15), 1.00),
                                        day(QDate(2024, 4, 19), 1.00)});
        PlanEntry plan{3, Fund, QStringLiteral("甲"), 1000, PlanFrequency::Monthly, 15, QDate(2024, 1, 1)};
        plan.skipped = QSet<QDate>(skipped.cbegin(), skipped.cend());
        records.plans = {plan};
        const QDate today(2024, 4, 20);
        const HoldingsView view = valueHoldings(records, today);
        QCOMPARE(view.purchases.size(), purchases);
        QCOMPARE(view.purchases.last().purchaseDate, QDate(2024, 1, 15));
        for (const Holding& lot : view.purchases) {
            QVERIFY(lot.isPlanPurchase());
            QCOMPARE(lot.planId, std::optional<qint64>(3));
        }
        if (skipped.isEmpty())
            QCOMPARE(view.purchases.at(2).purchaseDate, QDate(2024, 2, 16));
        QCOMPARE(view.total.purchaseCount, purchases);
        QVERIFY(near(*view.funds.first().shares, shares));
        QVERIFY(near(view.total.marketValue, shares));
        QVERIFY(view.total.yearlyRate);
        if (yearlyRate >= 0)
            QVERIFY2(near(*view.total.yearlyRate, yearlyRate, 1e-6),
                     qPrintable(QString::number(*view.total.yearlyRate)));
        double presentValue = -shares * std::pow(1 + *view.total.yearlyRate, -95 / 365.0);
        for (const Holding& lot : view.purchases)
            presentValue +=
                1000 * std::pow(1 + *view.total.yearlyRate, -QDate(2024, 1, 15).daysTo(lot.purchaseDate) / 365.0);
        QVERIFY(std::abs(presentValue) < 1e-6);
    }

    void planDaysFollowTheCalendar_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QList<QDate>>("days");
        QTest::newRow("monthly on the 31st") << 3 << 31 << QDate(2024, 1, 10) << QDate(2024, 3, 30)
                                             << QList<QDate>{QDate(2024, 1, 31), QDate(2024, 2, 29)};
        QTest::newRow("monthly up to today")
            << 3 << 20 << QDate(2024, 3, 20) << QDate() << QList<QDate>{QDate(2024, 3, 20)};
        QTest::newRow("weekly on Wednesdays")
            << 1 << 3 << QDate(2024, 3, 1) << QDate(2024, 3, 20)
            << QList<QDate>{QDate(2024, 3, 6), QDate(2024, 3, 13), QDate(2024, 3, 20)};
        QTest::newRow("every two weeks from a Monday")
            << 2 << 1 << QDate(2024, 3, 4) << QDate() << QList<QDate>{QDate(2024, 3, 4), QDate(2024, 3, 18)};
        QTest::newRow("start after the end") << 3 << 1 << QDate(2024, 3, 2) << QDate(2024, 3, 1) << QList<QDate>{};
    }
    void planDaysFollowTheCalendar()
    {
        QFETCH(int, frequency);
        QFETCH(int, day);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QList<QDate>, days);
        PlanEntry plan{1, Fund, QString(), 100, PlanFrequency(frequency), day, start, end};
        QCOMPARE(planDays(plan, QDate(2024, 3, 25)), days);
    }

    // Each refused with a clear message, nothing valued from half a record.
    void badSalesAreRefused_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("shares"); // 0: every share
        QTest::addColumn<bool>("withHistory");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("before the first purchase")
            << QDate(2024, 2, 28) << 10.0 << true << QStringLiteral("卖出日期早于该基金的第一笔购买。");
        QTest::newRow("more than held") << QDate(2024, 3, 4) << 1000.5 << true
                                        << QStringLiteral("卖出 1000.50 份，多于当日持有的 1000.00 份。");
        QTest::newRow("no unit value that day or later")
            << QDate(2024, 3, 7) << 0.0 << true << QStringLiteral("2024-03-07 及以后没有净值，不知道卖出价。");
        QTest::newRow("no history") << QDate(2024, 3, 4) << 10.0 << false
                                    << QStringLiteral("没有净值历史（连接被拒绝），不知道卖出日的净值。");
        QTest::newRow("in the future") << QDate(2024, 3, 9) << 10.0 << true << QStringLiteral("卖出日期不能晚于今天。");
        QTest::newRow("all shares") << QDate(2024, 3, 6) << 0.0 << true << QString();
    }
    void badSalesAreRefused()
    {
        QFETCH(QDate, date);
        QFETCH(double, shares);
        QFETCH(bool, withHistory);
        QFETCH(QString, refusal);
        LedgerRecords records = onePayout();
        records.purchases.first().recordedValue = 1.0;
        if (!withHistory) {
            records.histories.clear();
            records.historyProblems.insert(Fund, QStringLiteral("连接被拒绝"));
        }
        const SaleEntry sale{0, Fund, date, shares > 0 ? std::optional(shares) : std::nullopt, 0.5};
        QCOMPARE(saleRefusal(records, sale, QDate(2024, 3, 8)).value_or(QString()), refusal);
    }

    // A sale dated before a stored one must leave that one its shares.
    void anEarlierSaleMustLeaveLaterSalesTheirShares()
    {
        LedgerRecords records = onePayout();
        records.sales = {{1, Fund, QDate(2024, 3, 6), 800.0, 0}};
        QVERIFY(!saleRefusal(records, {0, Fund, QDate(2024, 3, 4), 200.0, 0}, QDate(2024, 3, 8)));
        QCOMPARE(*saleRefusal(records, {0, Fund, QDate(2024, 3, 4), 300.0, 0}, QDate(2024, 3, 8)),
                 QStringLiteral("这次卖出之后，2024-03-06 那次卖出的份额将多于持有的份额。"));
    }

    void badPlansAreRefused_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("start in the future")
            << QDate(2024, 4, 1) << 100.0 << 1
            << QStringLiteral("定投开始日期 2024-04-01 在今天之后，请在开始那天再添加这个计划。");
        QTest::newRow("no amount") << QDate(2024, 3, 1) << 0.0 << 1 << QStringLiteral("每期定投金额必须大于 0。");
        QTest::newRow("day 32") << QDate(2024, 3, 1) << 100.0 << 32
                                << QStringLiteral("每月定投日必须在 1 到 31 之间。");
        QTest::newRow("sound") << QDate(2024, 3, 1) << 100.0 << 31 << QString();
    }
    void badPlansAreRefused()
    {
        QFETCH(QDate, start);
        QFETCH(double, amount);
        QFETCH(int, day);
        QFETCH(QString, refusal);
        const PlanEntry plan{0, Fund, QString(), amount, PlanFrequency::Monthly, day, start};
        QCOMPARE(LedgerBook::planRefusal(plan, QDate(2024, 3, 25)).value_or(QString()), refusal);
    }

    // A closed day's published value is no price: a purchase, a plan's purchase and a sale on the Sunday
    // or the holiday Monday of a year's end are made on Tuesday at 1.1800, as on a weekend without a value,
    // and the days held count from Tuesday.
    void tradesOnAClosedDayMoveToTheNextTradingDay_data()
    {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("traded");
        QTest::addColumn<double>("unitValue");
        const QDate tuesday(2024, 1, 2);
        QTest::newRow("purchase on the holiday") << "purchase" << QDate(2024, 1, 1) << tuesday << 1.18;
        QTest::newRow("purchase on the Sunday") << "purchase" << QDate(2023, 12, 31) << tuesday << 1.18;
        QTest::newRow("purchase on the Friday") << "purchase" << QDate(2023, 12, 29) << QDate(2023, 12, 29) << 1.2;
        QTest::newRow("monthly plan on the 1st") << "plan" << QDate(2024, 1, 1) << tuesday << 1.18;
        QTest::newRow("weekly plan on Sundays") << "plan" << QDate(2023, 12, 31) << tuesday << 1.18;
        QTest::newRow("sale on the holiday") << "sale" << QDate(2024, 1, 1) << tuesday << 1.18;
        QTest::newRow("sale on the Sunday") << "sale" << QDate(2023, 12, 31) << tuesday << 1.18;
    }
    void tradesOnAClosedDayMoveToTheNextTradingDay()
    {
        QFETCH(QString, trade);
        QFETCH(QDate, date);
        QFETCH(QDate, traded);
        QFETCH(double, unitValue);
        const QDate today(2024, 1, 3);
        LedgerRecords records;
        records.histories.insert(Fund, yearEndOnAWeekendHistory());
        if (trade == QStringLiteral("purchase")) {
            records.purchases = {purchase(1, date, 1000)};
        } else if (trade == QStringLiteral("plan")) {
            const bool monthly = date.day() == 1;
            records.plans = {{2, Fund, QStringLiteral("甲"), 1000,
                              monthly ? PlanFrequency::Monthly : PlanFrequency::Weekly, monthly ? 1 : date.dayOfWeek(),
                              date, date}};
        } else {
            records.purchases = {purchase(1, QDate(2023, 12, 28), 1000)};
            const SaleEntry sale{3, Fund, date, std::nullopt, 0};
            QVERIFY(!saleRefusal(records, sale, today));
            records.sales = {sale};
            const HoldingsView view = valueHoldings(records, today);
            QCOMPARE(view.events.size(), 1);
            QCOMPARE(view.events.first().date, traded);
            QVERIFY(near(*view.events.first().unitValue, unitValue));
            QVERIFY(near(*view.events.first().amount, 1000 / 1.205 * unitValue));
            return;
        }
        const HoldingsView view = valueHoldings(records, today);
        QCOMPARE(view.purchases.size(), 1);
        const Holding& lot = onlyLot(view);
        QCOMPARE(lot.purchaseDate, traded);
        QVERIFY(near(*lot.buyValue, unitValue));
        QVERIFY(near(*lot.shares, 1000 / unitValue));
        QCOMPARE(lot.daysHeld, traded.daysTo(today));
    }

    // Whether a sale comes before the fund's first purchase is read from the days recorded: a purchase and a
    // sale on one closed day both move to Tuesday, the purchase first.
    void aSaleOnTheClosedDayOfItsPurchase_data()
    {
        QTest::addColumn<QDate>("bought");
        QTest::addColumn<QDate>("sold");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("both on the holiday") << QDate(2024, 1, 1) << QDate(2024, 1, 1) << QString();
        QTest::newRow("bought on the Sunday, sold on the holiday")
            << QDate(2023, 12, 31) << QDate(2024, 1, 1) << QString();
        QTest::newRow("sold on the holiday, bought on Tuesday")
            << QDate(2024, 1, 2) << QDate(2024, 1, 1) << QStringLiteral("卖出日期早于该基金的第一笔购买。");
    }
    void aSaleOnTheClosedDayOfItsPurchase()
    {
        QFETCH(QDate, bought);
        QFETCH(QDate, sold);
        QFETCH(QString, refusal);
        LedgerRecords records;
        records.histories.insert(Fund, yearEndOnAWeekendHistory());
        records.purchases = {purchase(1, bought, 1180)};
        const SaleEntry sale{3, Fund, sold, std::nullopt, 0};
        QCOMPARE(saleRefusal(records, sale, QDate(2024, 1, 3)).value_or(QString()), refusal);
        if (!refusal.isEmpty())
            return;
        records.sales = {sale};
        const HoldingsView view = valueHoldings(records, QDate(2024, 1, 3));
        QCOMPARE(view.events.first().date, QDate(2024, 1, 2));
        QVERIFY(near(*view.events.first().shares, 1000));
        QVERIFY(near(*onlyLot(view).shares, 0));
    }

    // A purchase whose day has no unit value, nor any later one, is marked and left out of the sums.
    void aPurchaseAfterTheHistoryIsMarked()
    {
        LedgerRecords records = onePayout();
        records.purchases.append(purchase(2, QDate(2024, 3, 7), 500));
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 8));
        QCOMPARE(view.purchases.first().note, QStringLiteral("购买日及以后没有净值，算不出份额"));
        QVERIFY(!view.purchases.first().isValued());
        QCOMPARE(view.total.purchaseCount, 1);
    }

    // A plan whose fund has no history shows one row at its start that says why; it is no purchase, so it
    // carries no plan day to skip.
    void aPlanWithoutHistoryShowsOneRowWithoutAPlanDay()
    {
        LedgerRecords records;
        records.plans = {{4, Fund, QStringLiteral("甲"), 100, PlanFrequency::Weekly, 1, QDate(2024, 3, 4)}};
        records.historyProblems.insert(Fund, QStringLiteral("连接被拒绝"));
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 25));
        QCOMPARE(view.purchases.size(), 1);
        const Holding& row = onlyLot(view);
        QVERIFY(row.isPlanPurchase());
        QCOMPARE(row.purchaseDate, QDate(2024, 3, 4));
        QVERIFY(!row.planDay.isValid());
        QVERIFY(!row.shares);
        QCOMPARE(row.note, QStringLiteral("没有净值历史（连接被拒绝），定投的购买算不出来"));
    }

    // A platform's confirmed shares are the truth: kept whatever the unit value says; the history still
    // moves the purchase to its trading day.
    void confirmedSharesAreKept_data()
    {
        QTest::addColumn<bool>("withHistory");
        QTest::addColumn<QVariant>("recordedValue");
        QTest::addColumn<QDate>("boughtOn");
        QTest::addColumn<double>("buyValue");
        QTest::addColumn<double>("marketValue");
        // 1000 yuan at 1.5 % would buy 1000 × 0.985 / 1.10 = 895.45 shares; the platform confirmed 880.
        QTest::newRow("history, no recorded value") << true << QVariant() << QDate(2024, 3, 4) << 1.10 << 880 * 1.05;
        QTest::newRow("history and the confirmed value")
            << true << QVariant(1.12) << QDate(2024, 3, 4) << 1.12 << 880 * 1.05;
        // Without a history the record's own figures are all there is: valued at the summary's 1.20.
        QTest::newRow("no history") << false << QVariant(1.12) << QDate(2024, 3, 2) << 1.12 << 880 * 1.20;
        QTest::newRow("no history, no value") << false << QVariant() << QDate(2024, 3, 2) << 985.0 / 880 << 880 * 1.20;
    }
    void confirmedSharesAreKept()
    {
        QFETCH(bool, withHistory);
        QFETCH(QVariant, recordedValue);
        QFETCH(QDate, boughtOn);
        QFETCH(double, buyValue);
        QFETCH(double, marketValue);
        LedgerRecords records;
        if (withHistory)
            records.histories.insert(
                Fund, {day(QDate(2024, 3, 1), 1.00), day(QDate(2024, 3, 4), 1.10), day(QDate(2024, 3, 6), 1.05)});
        records.summary.insert(Fund, {1.20, std::nullopt, std::nullopt, false});
        records.dataDate = QDate(2024, 3, 5);
        records.purchases = {purchase(1, QDate(2024, 3, 2), 1000, 1.5)}; // a Saturday
        if (recordedValue.isValid())
            records.purchases.first().recordedValue = recordedValue.toDouble();
        records.purchases.first().recordedShares = 880;
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 8));
        const Holding& lot = onlyLot(view);
        QVERIFY(near(*lot.shares, 880));
        QVERIFY(near(*lot.boughtShares, 880));
        QCOMPARE(lot.purchaseDate, boughtOn);
        QVERIFY(near(*lot.buyValue, buyValue));
        QVERIFY(near(*lot.marketValue, marketValue));
        QVERIFY(near(*lot.profit, marketValue - 1000));
        QVERIFY(lot.note.isEmpty());
    }

    // A payout a statement recorded counts unless the history pays out the same day; it is taken in cash,
    // as the confirmed new shares, or at the day's unit value when the fund reinvests, and refused when
    // nothing is held that day.
    void recordedPayoutsCountOnce_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QVariant>("confirmedShares");
        QTest::addColumn<bool>("reinvests");
        QTest::addColumn<double>("shares");
        QTest::addColumn<double>("cash");
        QTest::addColumn<int>("payouts"); // events of payouts booked
        QTest::addColumn<QString>("problem");
        // The history pays 0.10 a share on 5 March: 100 yuan on 1000 shares.
        QTest::newRow("cash the history lacks")
            << QDate(2024, 3, 4) << 50.0 << QVariant() << false << 1000.0 << 150.0 << 2 << QString();
        QTest::newRow("the history's own payout")
            << QDate(2024, 3, 5) << 100.0 << QVariant() << false << 1000.0 << 100.0 << 1 << QString();
        // 50 new shares confirmed, then the history's 0.10 on 1050 shares in cash.
        QTest::newRow("confirmed new shares")
            << QDate(2024, 3, 4) << 55.0 << QVariant(50.0) << false << 1050.0 << 105.0 << 2 << QString();
        // 55 yuan at 1.10 buy 50 shares; the history's 105 yuan at 1.00 buy 105 more.
        QTest::newRow("reinvested at the day's value")
            << QDate(2024, 3, 4) << 55.0 << QVariant() << true << 1155.0 << 0.0 << 2 << QString();
        QTest::newRow("nothing held yet") << QDate(2024, 2, 28) << 50.0 << QVariant() << false << 1000.0 << 100.0 << 1
                                          << QStringLiteral("分红日没有持有这只基金");
    }
    void recordedPayoutsCountOnce()
    {
        QFETCH(QDate, date);
        QFETCH(double, amount);
        QFETCH(QVariant, confirmedShares);
        QFETCH(bool, reinvests);
        QFETCH(double, shares);
        QFETCH(double, cash);
        QFETCH(int, payouts);
        QFETCH(QString, problem);
        LedgerRecords records = onePayout();
        if (reinvests)
            records.reinvested.insert(Fund);
        RecordedPayout payout{7, Fund, date, amount, std::nullopt};
        if (confirmedShares.isValid())
            payout.shares = confirmedShares.toDouble();
        records.recordedPayouts = {payout};
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 6));
        const Holding& lot = onlyLot(view);
        QVERIFY(near(*lot.shares, shares));
        QVERIFY(near(lot.cashReceived, cash));
        QVERIFY(near(*lot.profit, shares * 1.05 + cash - 1000));
        int booked = 0;
        QString refusal;
        for (const LedgerEvent& event : view.events) {
            if (event.problem.isEmpty())
                ++booked;
            else if (event.payoutId == 7)
                refusal = event.problem;
        }
        QCOMPARE(booked, payouts);
        QCOMPARE(refusal, problem);
    }

    // Confirmed shares carry two decimals while the ledger works them out exactly: a sale within half a
    // hundredth of the shares held sells them all, one beyond it is refused.
    void aSaleOfTheRoundedSharesSellsThemAll_data()
    {
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("refusal");
        const double held = 1000 / 1.10; // 909.0909…
        QTest::newRow("rounded down") << 909.09 << 0.0 << QString();
        QTest::newRow("rounded up") << 909.095 << 0.0 << QString();
        QTest::newRow("a hundredth short") << 909.08 << held - 909.08 << QString();
        QTest::newRow("a hundredth over")
            << 909.10 << held << QStringLiteral("卖出 909.10 份，多于当日持有的 909.09 份");
    }
    void aSaleOfTheRoundedSharesSellsThemAll()
    {
        QFETCH(double, sold);
        QFETCH(double, left);
        QFETCH(QString, refusal);
        LedgerRecords records = onePayout();
        records.purchases.first().date = QDate(2024, 3, 4);
        records.sales = {{1, Fund, QDate(2024, 3, 6), sold, 0}};
        const HoldingsView view = valueHoldings(records, QDate(2024, 3, 6));
        QVERIFY(near(*onlyLot(view).shares, left));
        const LedgerEvent& sale = view.events.first();
        QCOMPARE(sale.kind, LedgerEvent::Kind::Sale);
        QCOMPARE(sale.problem, refusal);
        if (refusal.isEmpty())
            QVERIFY(near(*sale.amount, (1000 / 1.10 - left) * 1.05));
    }
};

QTEST_GUILESS_MAIN(LedgerTest)
#include "LedgerTest.moc"
