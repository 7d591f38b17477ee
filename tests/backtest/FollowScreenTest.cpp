#include "FollowScreen.h"
#include "RangeStore.h"
#include "TestDatabase.h"

#include <QTest>

#include <cmath>

namespace {

bool near(double left, double right)
{
    return std::abs(left - right) < 1e-9;
}

const QDate Latest(2026, 1, 5);
const QList<QDate> Dates{QDate(2024, 3, 31), QDate(2024, 6, 30), QDate(2024, 9, 30)};

// Four stock funds and the bond fund X. Their one-year rates on the three dates make the top 2 A and B,
// then A and C, then C and D (X ranks last); from each date on they return these until the next date.
struct Fund {
    QString code;
    int leibie;
    QList<double> oneYear;
    QList<double> ahead;
};
const QList<Fund> Funds{
    {QStringLiteral("00000A"), 1, {30, 30, 10}, {10, 0, 0}},    {QStringLiteral("00000B"), 1, {20, 10, 5}, {20, 0, 0}},
    {QStringLiteral("00000C"), 1, {10, 25, 30}, {0, 10, -10}},  {QStringLiteral("00000D"), 1, {5, 5, 20}, {0, 0, 5}},
    {QStringLiteral("00000X"), 3, {-50, -50, -50}, {4, 2, -1}},
};

BacktestPlan plan()
{
    return planSeries(Dates.constFirst(), Dates.constLast(), Spacing::Quarter, HoldPeriod::ThreeMonths, Latest, Latest);
}

// A range's rate: the one-year rate of a date, the return ahead of a date, 1 for the other periods.
double rateOf(const Fund& fund, const DateRange& range)
{
    for (qsizetype d = 0; d < Dates.size(); ++d) {
        if (range == DateRange{Dates.at(d).addYears(-1), Dates.at(d)})
            return fund.oneYear.at(d);
        if (range.start == Dates.at(d))
            return fund.ahead.at(d);
    }
    return 1.0;
}

void store(const TestDatabase& database)
{
    Database db = database.open();
    RangeStore store(db);
    for (const DateRange& range : plan().ranges()) {
        QList<RangeFund> listed;
        for (const Fund& fund : Funds)
            listed.append({fund.code, fund.code, fund.leibie, QDate(2015, 1, 5), rateOf(fund, range)});
        QVERIFY(store.store(range, listed, QDateTime(Latest, QTime(20, 0))));
    }
}

BacktestRule topTwoByOneYear()
{
    BacktestRule rule;
    rule.kind = BacktestRule::Kind::Weighted;
    rule.weights.yinianrate = 1;
    rule.top = 2;
    return rule;
}

} // namespace

class FollowScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // The path worked out by hand with a purchase fee of 0.15 % and a redemption fee of 0.5 %.
    void followsThePicksWithTheirCosts()
    {
        TestDatabase database;
        store(database);
        Database db = database.open();
        FollowScreen follow(db);
        const std::optional<FollowResult> result =
            follow.run(topTwoByOneYear(), plan(), QStringLiteral("00000X"), FollowFees{}, Spacing::Quarter);
        QVERIFY2(result, qPrintable(follow.errorString()));
        QCOMPARE(result->path.size(), 4);

        // 2024-03-31: 1 buys A and B, 0.49925 each after the purchase fee.
        const double a0 = 0.5 * (1 - 0.0015);
        const double v0 = 2 * a0;
        // 2024-06-30: A rose 10 %, B 20 %. B is sold (0.5 % fee), C bought with the rest; A is kept.
        const double a1 = a0 * 1.1;
        const double b1 = a0 * 1.2;
        const double c1 = b1 * (1 - 0.005) * (1 - 0.0015);
        const double costs1 = b1 * 0.005 + b1 * (1 - 0.005) * 0.0015;
        const double v1 = a1 + c1;
        // 2024-09-30: A flat, C rose 10 %. A is sold, D bought; C is kept.
        const double c2 = c1 * 1.1;
        const double d2 = a1 * (1 - 0.005) * (1 - 0.0015);
        const double costs2 = a1 * 0.005 + a1 * (1 - 0.005) * 0.0015;
        const double v2 = c2 + d2;
        // 2024-12-31: C fell 10 %, D rose 5 %.
        const double v3 = c2 * 0.9 + d2 * 1.05;

        const QList<QDate> dates{Dates.at(0), Dates.at(1), Dates.at(2), QDate(2024, 12, 31)};
        const QList<double> values{v0, v1, v2, v3};
        const QList<double> costs{0.0015, costs1, costs2, 0};
        const QList<double> turnovers{100, 100 * b1 / (a1 + b1), 100 * a1 / (a1 + c2), 0};
        const QList<QList<int>> trades{{2, 2, 0}, {2, 1, 1}, {2, 1, 1}, {2, 0, 0}}; // held, bought, sold
        const QList<double> benchmark{1, 1.04, 1.04 * 1.02, 1.04 * 1.02 * 0.99};
        // The stock funds' median ahead of each date: 5 %, then 0 and 0.
        const QList<double> median{1, 1.05, 1.05, 1.05};
        for (qsizetype i = 0; i < dates.size(); ++i) {
            const FollowDate& step = result->path.at(i);
            QCOMPARE(step.date, dates.at(i));
            QVERIFY2(near(step.value, values.at(i)), qPrintable(QString::number(step.value, 'f', 12)));
            QVERIFY2(near(step.costs, costs.at(i)), qPrintable(QString::number(step.costs, 'f', 12)));
            QVERIFY2(near(step.turnover, turnovers.at(i)), qPrintable(QString::number(step.turnover, 'f', 12)));
            QCOMPARE((QList<int>{step.held, step.bought, step.sold}), trades.at(i));
            QVERIFY(near(step.benchmark, benchmark.at(i)));
            QVERIFY(near(step.median, median.at(i)));
        }
        QVERIFY(near(result->finalValue, v3));
        QVERIFY(near(*result->yearlyRate, (std::pow(v3, 365.0 / 275.0) - 1) * 100));
        QVERIFY(near(result->maxDrawdown, 100 * (v2 - v3) / v2));
        QVERIFY(near(result->totalCosts, 0.0015 + costs1 + costs2));
        QVERIFY(near(result->meanTurnover, (turnovers.at(0) + turnovers.at(1) + turnovers.at(2)) / 3));
        // The spread of the three quarters' returns, sample form, times the square root of four quarters.
        const double r1 = v1 / v0 - 1;
        const double r2 = v2 / v1 - 1;
        const double r3 = v3 / v2 - 1;
        const double mean = (r1 + r2 + r3) / 3;
        const double spread =
            std::sqrt(((r1 - mean) * (r1 - mean) + (r2 - mean) * (r2 - mean) + (r3 - mean) * (r3 - mean)) / 2);
        QVERIFY(near(*result->volatility, 100 * spread * 2));

        const QList<QStringList> rows = FollowScreen::csvRows(*result);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.constFirst().join(QLatin1Char(',')),
                 QStringLiteral("日期,持有基金数,买入,卖出,换手率(%),费用,组合净值,基准净值,同类中位数净值"));
        QCOMPARE(rows.at(1), (QStringList{"2024-03-31", "2", "2", "0", "100.0000", "0.001500", "0.998500", "1.000000",
                                          "1.000000"}));
    }

    // Without fees only the returns move the path: the fees are what the other test's path lost.
    void withoutFeesThePathIsThePicksReturns()
    {
        TestDatabase database;
        store(database);
        Database db = database.open();
        FollowScreen follow(db);
        const std::optional<FollowResult> result =
            follow.run(topTwoByOneYear(), plan(), QStringLiteral("00000X"), FollowFees{0, 0}, Spacing::Quarter);
        QVERIFY2(result, qPrintable(follow.errorString()));
        // A and B at 0.5 each: 0.55 and 0.6; then A 0.55 and C 0.6 growing to 0.66; then C 0.66 and D 0.55.
        QVERIFY(near(result->finalValue, 0.66 * 0.9 + 0.55 * 1.05));
        QVERIFY(near(result->totalCosts, 0));
    }

    // A code is looked for as typed codes are everywhere: without the blanks around it.
    void refusesABenchmarkTheRangesDoNotList_data()
    {
        QTest::addColumn<QString>("benchmark");
        QTest::addColumn<bool>("listed");
        QTest::newRow("not listed") << "999999" << false;
        QTest::newRow("not listed, typed with blanks") << " 999999 " << false;
        QTest::newRow("listed, typed with blanks") << " 00000X " << true;
    }
    void refusesABenchmarkTheRangesDoNotList()
    {
        QFETCH(QString, benchmark);
        QFETCH(bool, listed);
        TestDatabase database;
        store(database);
        Database db = database.open();
        FollowScreen follow(db);
        const std::optional<FollowResult> result =
            follow.run(topTwoByOneYear(), plan(), benchmark, FollowFees{}, Spacing::Quarter);
        QCOMPARE(follow.benchmarkMissing(), !listed);
        if (listed) {
            QVERIFY2(result, qPrintable(follow.errorString()));
            QVERIFY(near(result->path.constLast().benchmark, 1.04 * 1.02 * 0.99));
            return;
        }
        QVERIFY(!result);
        QCOMPARE(follow.errorString(), QStringLiteral("排行服务的回答里没有基金 999999，它不能作为基准。"));
    }
};

QTEST_GUILESS_MAIN(FollowScreenTest)
#include "FollowScreenTest.moc"
