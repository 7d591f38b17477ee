#pragma once

#include "Backtest.h"
#include "RangeStore.h"
#include "TestDatabase.h"

#include <QTest>

// Forty funds of four categories whose unit values step on a coarse grid once a month, stored as the
// ranges a plan needs: many funds share a rate (ties at every cut-off), one never moves (no figure), a few
// start during the series (no return over ranges that begin before them, and not yet candidates).
namespace StoredPaths {

inline const QDate Latest(2026, 1, 5);
inline const QDate FirstDate(2022, 3, 31);

struct PathFund {
    QString code;
    int leibie = 1;
    QDate inception;
    int seed = 0;
};

inline QList<PathFund> funds()
{
    QList<PathFund> made;
    for (int i = 0; i < 40; ++i) {
        // Stock and allocation funds most, a few bond and money-market funds.
        const int leibie = i % 10 < 4 ? 1 : i % 10 < 8 ? 2 : i % 10 == 8 ? 3 : 4;
        const QDate inception = i % 9 == 4 ? QDate(2022, 8, 15) : QDate(2015, 1, 5);
        made.append({QStringLiteral("%1").arg(100 + i, 6, 10, QLatin1Char('0')), leibie, inception, i});
    }
    return made;
}

// The unit value on a day: a step of 0.05 chosen each month from the fund's seed; the flat fund (seed 0)
// stays at 1.
inline double valueOn(const PathFund& fund, const QDate& day)
{
    if (fund.seed == 0)
        return 1.0;
    const int months = (day.year() - 2010) * 12 + day.month();
    return 1.0 + 0.05 * ((fund.seed * 7 + months * (fund.seed % 5 + 1) * 3) % 23);
}

inline std::optional<double> rate(const PathFund& fund, const DateRange& range)
{
    if (fund.inception > range.start)
        return std::nullopt;
    return (valueOn(fund, range.end) / valueOn(fund, range.start) - 1.0) * 100.0;
}

// Stores every range the plan needs; fails the calling test when a range cannot be stored.
inline void store(const TestDatabase& database, const BacktestPlan& plan)
{
    Database db = database.open();
    RangeStore store(db);
    for (const DateRange& range : plan.ranges()) {
        QList<RangeFund> listed;
        for (const PathFund& fund : funds())
            listed.append(
                {fund.code, QStringLiteral("基金") + fund.code, fund.leibie, fund.inception, rate(fund, range)});
        QVERIFY2(store.store(range, listed, QDateTime(Latest, QTime(20, 0))), qPrintable(store.errorString()));
    }
}

// A quarterly series of two years from FirstDate, holding each date's picks three months.
inline BacktestPlan quarterly(const QDate& from = FirstDate, int dates = 8)
{
    return planSeries(from, seriesDate(from, Spacing::Quarter, dates - 1), Spacing::Quarter, HoldPeriod::ThreeMonths,
                      Latest, Latest);
}

} // namespace StoredPaths
