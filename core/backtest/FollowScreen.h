#pragma once

#include "Backtest.h"
#include "MemoryFigures.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The fees of following a screen, in percent of what changes hands: the usual discounted purchase fee and
// the redemption fee.
struct FollowFees {
    double purchase = 0.15;
    double redemption = 0.5;
};

// One date of following a screen: what was traded, and what 1 invested on the first date had become, in
// the picks (after the date's fees), in the benchmark fund and in the picks' category medians.
struct FollowDate {
    QDate date;
    int held = 0;
    int bought = 0;
    int sold = 0;
    // The larger of what was sold and what was bought, in percent of the value before the trades.
    double turnover = 0;
    // The fees paid on the date, in the money of the path.
    double costs = 0;
    double value = 1;
    double benchmark = 1;
    double median = 1;
    // false for the path's last point, the end of the last spacing: no date to trade on.
    bool tradedOn = true;
};

// A screen followed over a series: 1 buys the first date's picks in equal parts; on every later date the
// funds that left the picks are sold and the new ones bought with the proceeds in equal parts (with nothing
// sold, they wait), the funds kept are not traded; fees are paid only on what changes hands. The path ends
// at the last date's next one when the data reaches it.
struct FollowResult {
    QList<FollowDate> path;
    double finalValue = 1;
    // The yearly rate of the final value over the path's days, in percent.
    std::optional<double> yearlyRate;
    // The largest fall from a high of the path's values, in percent.
    double maxDrawdown = 0;
    // The spread of the returns from date to date, in percent a year; nullopt for fewer than two.
    std::optional<double> volatility;
    double totalCosts = 0;
    double meanTurnover = 0;
};

// Follows one setting of a screen over a series plan, from the stored ranges read into memory; the
// benchmark is any fund the ranges list, its returns from the same ranges. A fund without a return over a
// spacing (closed before today, the service no longer lists it) keeps its value.
class FollowScreen
{
public:
    // `openReader` as MemoryFigures takes it.
    explicit FollowScreen(Database& db, ReaderOpener openReader = {}) : m_db(db), m_openReader(std::move(openReader)) {}

    // Every range of the plan must be stored. The benchmark is a fund code as the user typed it: blanks
    // around it are dropped, as for every code typed. nullopt and errorString() when a query failed, the
    // rule refused its setting, or the ranges do not list the benchmark (benchmarkMissing() then says so,
    // with benchmarkMissingText()).
    std::optional<FollowResult> run(const BacktestRule& rule, const BacktestPlan& plan, const QString& benchmark,
                                    const FollowFees& fees, Spacing spacing);
    QString errorString() const { return m_error; }
    bool benchmarkMissing() const { return m_benchmarkMissing; }
    // What the user reads when the ranking service does not list the benchmark, whether the stored ranges
    // or the answers being fetched show it.
    static QString benchmarkMissingText(const QString& benchmark);

    // The CSV rows: the header, then one row per date of the path.
    static QList<QStringList> csvRows(const FollowResult& result);
    // The path's figures from its dates.
    static void summarize(FollowResult& result, Spacing spacing);

private:
    Database& m_db;
    ReaderOpener m_openReader;
    QString m_error;
    bool m_benchmarkMissing = false;
};
