/*
 * Checks how purchases are valued: each test fills a fresh test database, reads it back with
 * readLedgerRecords and values the records with valueHoldings on a fixed day. The tests then
 * compare the figures of each lot, the per-fund and overall sums, a round trip through the ledger
 * tables, the refusal of unknown plan frequencies and the empty ledger. Optional figures are
 * turned into NaN so that one tolerant comparison covers both known and absent values.
 */
#include "Holdings.h"
#include "FundHistoryStore.h"
#include "HoldingsFixture.h"
#include "LedgerBook.h"
#include "LedgerReader.h"
#include "Xirr.h"

#include <QTest>

#include <cmath>

namespace {

// A fixed valuation day keeps the days held and the yearly rates reproducible; the fixture's
// summary is dated two days before it.
const QDate Today(2024, 6, 30);
// Data rows cannot hold std::nullopt in a double column, so NaN stands for a figure the valuation
// leaves empty.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

// Maps an absent figure to NaN so that it can be compared with near.
double orNone(const std::optional<double>& value)
{
    return value ? *value : None;
}

// CategoryRank{2, 4} gives "2/4"; no rank gives the empty string the data rows expect.
QString rankText(const std::optional<CategoryRank>& rank)
{
    return rank ? QStringLiteral("%1/%2").arg(rank->place).arg(rank->count) : QString();
}

// A NaN expectation matches only a NaN result, so an unexpected figure fails just as a missing one
// does; otherwise the tolerance is absolute, not relative.
bool near(double actual, double expected)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    return std::abs(actual - expected) < 1e-6;
}

} // namespace

class HoldingsTest : public QObject
{
    Q_OBJECT

private:
    // Each call builds its own database, so every data row starts from the same untouched fixture.
    // It returns nullopt when filling or reading fails, and the read error is dropped here.
    std::optional<HoldingsView> computeFixture()
    {
        TestDatabase database;
        HoldingsFixture fixture(database, Today);
        if (!fixture.fill())
            return std::nullopt;
        Database db = fixture.database.open();
        QString error;
        const auto records = readLedgerRecords(db, &error);
        if (!records)
            return std::nullopt;
        return valueHoldings(*records, Today);
    }

private slots:
    // Each row names one purchase of the fixture and the figures valueHoldings must give it, with
    // None where a figure cannot be worked out.
    void everyPurchaseIsValued_data()
    {
        QTest::addColumn<qint64>("purchaseId");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("unitValue");
        QTest::addColumn<double>("marketValue");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("profitPercent");
        QTest::addColumn<double>("yearlyRate");
        QTest::addColumn<qint64>("daysHeld");
        QTest::addColumn<QString>("oneYearRank");
        QTest::addColumn<QString>("threeMonthRank");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("unrankedReason");
        // 000001 ranks behind 000002 on one year (000005 has the same rate but a later row) and behind
        // 000003 on three months; the bond fund 000004 is in another category. The unit values are dated
        // by the summary's download two days ago, and the yearly rates run to that day: 1.21 after 728
        // days, where 730 days to today would give 10 % a year. No fund has a stored history, so every lot
        // says it was valued from its record.
        const QString fromRecord = QStringLiteral("没有净值历史，份额按购买记录里的净值计算");
        // 1000 at 1.00 gives 1000 shares; at 1.21 they are worth 1210, a profit of 210 or 21 %.
        // The rate runs over the 728 days to the summary's date, while the days held count to
        // today: 730.
        QTest::newRow("bought at 1.00, two years") << qint64(1) << 1000.0 << 1.21 << 1210.0 << 210.0 << 21.0
                                                   << std::pow(1.21, 365 / 728.0) - 1 << qint64(730) << "2/4"
                                                   << "2/4" << fromRecord << QString();
        // 1000 at 1.10 gives 909.09 shares, which are worth 1100 at 1.21: a profit of 100, or 10
        // %.
        QTest::newRow("bought at 1.10, no redemption fee stored")
            << qint64(2) << 1000.0 << 1.21 << 1100.0 << 100.0 << 10.0 << std::pow(1.1, 365 / 363.0) - 1 << qint64(365)
            << "2/4"
            << "2/4" << fromRecord << QString();
        // Without a one-year figure the lot keeps its three-month rank and explains the missing
        // one in unrankedReason.
        QTest::newRow("both fees, no one-year figure")
            << qint64(3) << 1000.0 << 1.2 << 1176.09 << 176.09 << 17.609 << std::pow(1.17609, 365 / 363.0) - 1
            << qint64(365) << ""
            << "1/4" << fromRecord << QStringLiteral("汇总数据里没有它的一年收益率，没有一年排名");
        // Without a summary entry there is no unit value, so every figure derived from it is
        // absent, but the days held are still counted.
        QTest::newRow("fund missing from the summary")
            << qint64(4) << 500.0 << None << None << None << None << None << qint64(100) << ""
            << "" << fromRecord << QStringLiteral("汇总数据里没有这只基金，没有排名");
        // Neither a history nor a recorded unit value exists, so the note differs from the other
        // rows.
        QTest::newRow("fund added by hand, no values yet")
            << qint64(5) << 300.0 << None << None << None << None << None << qint64(10) << ""
            << "" << QStringLiteral("没有净值历史，购买记录里也没有净值")
            << QStringLiteral("这只基金在汇总数据里没有可排名的类别，没有排名");
    }
    void everyPurchaseIsValued()
    {
        QFETCH(qint64, purchaseId);
        QFETCH(double, amount);
        QFETCH(double, unitValue);
        QFETCH(double, marketValue);
        QFETCH(double, profit);
        QFETCH(double, profitPercent);
        QFETCH(double, yearlyRate);
        QFETCH(qint64, daysHeld);
        QFETCH(QString, oneYearRank);
        QFETCH(QString, threeMonthRank);
        QFETCH(QString, note);
        QFETCH(QString, unrankedReason);
        const auto view = computeFixture();
        QVERIFY(view);
        const auto holding = std::find_if(view->purchases.cbegin(), view->purchases.cend(),
                                          [purchaseId](const Holding& h) { return h.purchaseId == purchaseId; });
        QVERIFY(holding != view->purchases.cend());
        QCOMPARE(holding->amount, amount);
        // The message shows the actual value when the comparison fails.
        QVERIFY2(near(orNone(holding->unitValue), unitValue), qPrintable(QString::number(orNone(holding->unitValue))));
        // A unit value of the summary is dated by its download.
        QCOMPARE(holding->valueDate, std::isnan(unitValue) ? QDate() : Today.addDays(-2));
        QVERIFY2(near(orNone(holding->marketValue), marketValue),
                 qPrintable(QString::number(orNone(holding->marketValue), 'g', 17)));
        QVERIFY(near(orNone(holding->profit), profit));
        QVERIFY2(near(orNone(holding->profitPercent), profitPercent),
                 qPrintable(QString::number(orNone(holding->profitPercent), 'g', 17)));
        QVERIFY2(near(orNone(holding->yearlyRate), yearlyRate),
                 qPrintable(QString::number(orNone(holding->yearlyRate), 'g', 17)));
        QCOMPARE(holding->daysHeld, daysHeld);
        // A lot counts as valued exactly when it has a market value.
        QCOMPARE(holding->isValued(), !std::isnan(marketValue));
        QCOMPARE(rankText(holding->oneYearRank), oneYearRank);
        QCOMPARE(rankText(holding->threeMonthRank), threeMonthRank);
        QCOMPARE(holding->note, note);
        QCOMPARE(holding->unrankedReason, unrankedReason);
    }

    // A lot at a loss: 1000 of 000002 bought at 1.25 200 days ago, worth 800 at the summary's 1.00. It
    // ranks first on one year and has no three-month figure, and it counts in the total.
    void aLossIsValuedAndSummed()
    {
        TestDatabase database;
        HoldingsFixture fixture(database, Today);
        QVERIFY(fixture.fill());
        // 1000 at 1.25 gives 800 shares; at the summary's 1.00 they are worth 800.
        QVERIFY(fixture.addPurchase(200, QStringLiteral("000002"), QStringLiteral("乙"), 1000, 0, 0, 1.25));
        Database db = fixture.database.open();
        QString error;
        const auto records = readLedgerRecords(db, &error);
        QVERIFY2(records, qPrintable(error));
        const HoldingsView view = valueHoldings(*records, Today);
        const auto loss = std::find_if(view.purchases.cbegin(), view.purchases.cend(),
                                       [](const Holding& h) { return h.code == QStringLiteral("000002"); });
        QVERIFY(loss != view.purchases.cend());
        QVERIFY(near(orNone(loss->marketValue), 800));
        QVERIFY(near(orNone(loss->profit), -200));
        QVERIFY(near(orNone(loss->profitPercent), -20));
        // 0.8 over the 198 days to the value's date.
        QVERIFY(near(orNone(loss->yearlyRate), std::pow(0.8, 365 / 198.0) - 1));
        QCOMPARE(loss->daysHeld, qint64(200));
        QCOMPARE(rankText(loss->oneYearRank), QStringLiteral("1/4"));
        QCOMPARE(rankText(loss->threeMonthRank), QString());
        QCOMPARE(loss->unrankedReason, QStringLiteral("汇总数据里没有它的三个月收益率，没有三个月排名"));

        // The fixture's three valued lots (3000 invested, worth 3486.09) plus this one make 4000
        // and 4286.09; the profit of 286.09 over 4000 is 286.09 / 40 percent.
        QCOMPARE(view.total.purchaseCount, 4);
        QVERIFY(near(view.total.invested, 4000));
        QVERIFY(near(view.total.marketValue, 4286.09));
        QVERIFY(near(view.total.profit, 286.09));
        QVERIFY(near(orNone(view.total.profitPercent), 286.09 / 40));
    }

    void sumsCountValuedPurchasesOnly()
    {
        const auto view = computeFixture();
        QVERIFY(view);
        // The view's date is the summary's download date, not the valuation day.
        QCOMPARE(view->dataDate, Today.addDays(-2));
        // Listed as the purchased-funds window lists them: newest first, one date in the order added.
        QList<qint64> order;
        for (const Holding& holding : view->purchases)
            order.append(holding.purchaseId);
        // Ids 4 and 5 are listed, but they have no value and stay out of every sum below.
        QCOMPARE(order, (QList<qint64>{5, 4, 2, 3, 1}));

        // Only 000001 was bought more than once; its rate discounts both purchases to the value's date.
        QCOMPARE(view->funds.size(), 1);
        // 1210 + 1100 = 2310 against 2000 invested: a profit of 310, or 15.5 %. The shares are
        // 1000 + 1000 / 1.1.
        const HoldingsSum& fund = view->funds.first();
        QCOMPARE(fund.code, QStringLiteral("000001"));
        QCOMPARE(fund.purchaseCount, 2);
        QVERIFY(near(fund.invested, 2000));
        QVERIFY(near(fund.marketValue, 2310));
        QVERIFY(near(fund.profit, 310));
        QVERIFY(near(orNone(fund.profitPercent), 15.5));
        QVERIFY(near(orNone(fund.unitValue), 1.21));
        QVERIFY(near(orNone(fund.shares), 1000 + 1000 / 1.1));
        QVERIFY(fund.yearlyRate);
        // The fund rate is an internal rate: both purchases, grown at it over 728 and 363 days,
        // add up to the market value exactly.
        const double fundPresentValue = 2310 - 1000 * std::pow(1 + *fund.yearlyRate, 728 / 365.0) -
                                        1000 * std::pow(1 + *fund.yearlyRate, 363 / 365.0);
        QVERIFY2(std::abs(fundPresentValue) < 1e-6, qPrintable(QString::number(fundPresentValue)));

        const HoldingsSum& total = view->total;
        // 1210 + 1100 + 1176.09 = 3486.09 over three lots of 1000.
        QCOMPARE(total.purchaseCount, 3);
        QVERIFY(near(total.invested, 3000));
        QVERIFY(near(total.marketValue, 3486.09));
        QVERIFY(near(total.profit, 486.09));
        QVERIFY(near(orNone(total.profitPercent), 486.09 / 30));
        // The rate of all three lies between the rates of its parts and discounts the flows to nothing.
        QVERIFY(total.yearlyRate);
        // The bounds bracket the lowest lot rate (about 0.1003 for lot 1) and the highest (about
        // 0.1771 for lot 3).
        QVERIFY(*total.yearlyRate > 0.1002 && *total.yearlyRate < 0.1772);
        double presentValue = 3486.09;
        // Each of the three 1000 flows is grown by its days before the value's date and taken from
        // the market value.
        for (const int daysBeforeValue : {728, 363, 363})
            presentValue -= 1000 * std::pow(1 + *total.yearlyRate, daysBeforeValue / 365.0);
        QVERIFY2(std::abs(presentValue) < 1e-6, qPrintable(QString::number(presentValue)));
    }

    // The ledger's records go through the database: a history with a payout stored as the chart window
    // stores it, a sale, a plan with a skipped purchase and the reinvestment choice.
    void readsTheLedgerFromTheDatabase()
    {
        TestDatabase database;
        Database db = database.open();
        FundHistoryStore store(db);
        // The 5 March entry carries a payout of 0.10 a share, which adds cash or shares depending
        // on the reinvestment choice.
        const NetValueHistory history{{QDate(2024, 3, 1), 1.00, 1.00},
                                      {QDate(2024, 3, 4), 1.10, 1.10},
                                      {QDate(2024, 3, 5), 1.00, 1.10, 0.10},
                                      {QDate(2024, 3, 6), 1.05, 1.15}};
        QVERIFY(store.replace(QStringLiteral("000001"), history, QDateTime(QDate(2024, 3, 6), QTime(20, 0))));
        // The purchase is written with plain SQL into the purchase table: 1000 at 1.00 on 1 March.
        QVERIFY(db.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                       "goujinzhi) values (?, ?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("000001"), QStringLiteral("甲"), 1000.0,
                         0.0, 0.0, 1.0}));
        LedgerBook book(db);
        // The sale of 500 shares on 6 March is valued at that day's 1.05.
        QVERIFY(book.addSale({0, QStringLiteral("000001"), QDate(2024, 3, 6), 500.0, 0}));
        PlanEntry plan{0, QStringLiteral("000001"), QStringLiteral("甲"), 100, PlanFrequency::Weekly,
                       1, QDate(2024, 3, 1)};
        // The weekly plan with day 1 starts on 1 March; within the valuation range only Monday 4
        // March is due, and it is skipped, so no plan purchase is made.
        const auto planId = book.addPlan(plan);
        QVERIFY(planId);
        QVERIFY(book.skipPlanPurchase(*planId, QDate(2024, 3, 4)));

        QString error;
        auto records = readLedgerRecords(db, &error);
        QVERIFY2(records, qPrintable(error));
        HoldingsView view = valueHoldings(*records, QDate(2024, 3, 6));
        // The plan's only Monday is skipped; 500 of the 1000 shares sold at 1.05; 100 cash on the rest.
        QCOMPARE(view.purchases.size(), 1);
        const Holding& lot = view.purchases.first();
        // 1000 shares less the 500 sold; the payout gives 0.10 × 1000 = 100 cash, and selling at
        // 1.05 after buying at 1.00 realises 25.
        QVERIFY(near(*lot.shares, 500));
        QVERIFY(near(lot.cashReceived, 100));
        QVERIFY(near(lot.realisedProfit, 25));
        QVERIFY(near(*lot.profit, 500 * 1.05 + 500 * 1.05 + 100 - 1000));
        QCOMPARE(lot.valueDate, QDate(2024, 3, 6));

        // Reinvesting turns the 100 of payout into 100 shares at 1.00. Removing the plan also
        // clears its skipped days, which the count below confirms.
        QVERIFY(book.setReinvested(QStringLiteral("000001"), true));
        QVERIFY(book.removePlan(*planId));
        records = readLedgerRecords(db, &error);
        QVERIFY2(records, qPrintable(error));
        view = valueHoldings(*records, QDate(2024, 3, 6));
        QVERIFY(near(*view.purchases.first().shares, 1100 - 500));
        QCOMPARE(database.query(QStringLiteral("select count(*) from dingtoutiaoguo")).value(0, 0).toInt(), 0);
    }

    // A plan whose stored frequency is none of the three is refused by name, not read as monthly.
    void unknownPlanFrequencyIsRefused_data()
    {
        // The frequency is a QVariant so that a null and a text value can be stored as well.
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<QString>("error");
        const QString refusal =
            QStringLiteral("定投计划 1（000001 甲）的周期值“%1”不认识（1 每周、2 每两周、3 每月），不能按它计算持仓。");
        QTest::newRow("4") << QVariant(4) << refusal.arg(4);
        QTest::newRow("0") << QVariant(0) << refusal.arg(0);
        QTest::newRow("empty") << QVariant() << refusal.arg(QStringLiteral("空"));
        QTest::newRow("text") << QVariant(QStringLiteral("每月")) << refusal.arg(QStringLiteral("每月"));
        // 2 is a known frequency: reading succeeds with no error.
        QTest::newRow("every two weeks") << QVariant(2) << QString();
    }
    void unknownPlanFrequencyIsRefused()
    {
        QFETCH(QVariant, frequency);
        QFETCH(QString, error);
        TestDatabase database;
        // The value goes in through SQL, so any stored value, a null or a text included, reaches
        // the reader.
        QVERIFY(database.exec(QStringLiteral("insert into dingtoub (id, code, name, jine, zhouqi, ri, kaishi) "
                                             "values (1, '000001', '甲', 100, ?, 1, '2024-03-01')"),
                              {frequency}));
        Database db = database.open();
        QString readError;
        const auto records = readLedgerRecords(db, &readError);
        QCOMPARE(readError, error);
        // Reading fails exactly when an error text is expected.
        QCOMPARE(records.has_value(), error.isEmpty());
    }

    // An empty ledger gives a total of zero purchases and nothing invested; there is nothing to
    // divide by, so neither a percentage nor a rate is given.
    void nothingPurchasedGivesAnEmptyTotalWithoutRate()
    {
        TestDatabase database;
        Database db = database.open();
        QString error;
        const auto records = readLedgerRecords(db, &error);
        QVERIFY2(records, qPrintable(error));
        const HoldingsView view = valueHoldings(*records, Today);
        QVERIFY(view.purchases.isEmpty());
        QCOMPARE(view.total.purchaseCount, 0);
        QCOMPARE(view.total.invested, 0.0);
        QVERIFY(!view.total.profitPercent);
        QVERIFY(!view.total.yearlyRate);
    }
};

QTEST_GUILESS_MAIN(HoldingsTest)
#include "HoldingsTest.moc"
