#pragma once

#include "HistoryFigures.h"
#include "LedgerRecords.h"
#include "NetValueHistory.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One trading day of the portfolio's path. Money figures in yuan, growths as factors (1.0: nothing gained).
struct PathPoint {
    QDate date;
    // The shares held at the close, at the day's unit value of each fund (the latest one on or before the
    // day); the redemption fee is counted when a sale pays it, not before.
    double marketValue = 0;
    // Purchases less sale proceeds so far.
    double netInvested = 0;
    // Cash payouts so far (reinvested ones are shares, not cash).
    double cashReceived = 0;
    // marketValue − netInvested + cashReceived.
    double profit = 0;
    // The time-weighted growth since before the first purchase: each day's factor is (value + that day's
    // cash payouts and sale proceeds) / (previous value + that day's purchases), chained, so that money
    // put in or taken out does not move it.
    double growth = 1;
    // The benchmark fund's growth over the same days, 1 on the path's first day it has a value for; nullopt
    // without a benchmark or before its history starts.
    std::optional<double> benchmarkGrowth;
    // The day's flows, for the yearly rate of a range: paid for purchases, and received (cash payouts and
    // sale proceeds).
    double purchased = 0;
    double received = 0;
};

struct PortfolioPath {
    // Oldest first, one per trading day of the held funds' histories from the first purchase to today.
    QList<PathPoint> points;
    // Funds bought but left out of the path: they have no stored history to value them day by day.
    QStringList leftOut;
};

// Follows the ledger day by day on the holdings' own valuation (valueHoldings: the lots' trading days and
// unit values, first in first out sales with their proceeds, payouts in cash or reinvested, splits), over
// the stored histories only; `benchmark` (may be null) is drawn as the growth of one of its shares held
// throughout, payouts taken in cash. Pure: reads nothing but its arguments.
PortfolioPath portfolioPath(const LedgerRecords& records, const QDate& today, const NetValueHistory* benchmark);

// The growth of one share held over `days` (ascending), its payouts taken in cash and its splits
// multiplying it: each day (unit value × split shares + cash per share) / previous unit value, chained.
// Valued at the latest point on or before each day; nullopt before the history's first point.
QList<std::optional<double>> heldShareGrowth(const NetValueHistory& history, const QList<QDate>& days);

// The stretches of the path "持仓走势" offers: those of the chart window and the current year.
enum class PathRange { OneMonth, ThreeMonths, SixMonths, OneYear, ThreeYears, ThisYear, All };

// A calendar year or month of a range, measured from the range's start or the close of the period before.
struct PeriodReturn {
    int year = 0;
    int month = 0;           // 0 for a whole year
    double growthReturn = 0; // time-weighted, a fraction
    double profit = 0;       // yuan
    std::optional<double> benchmarkReturn;
};

// What "持仓走势" says about a range of the path. Fractions, not percentages.
struct PathFigures {
    // Over the time-weighted growth: total return, annualised, volatility, maximum drawdown and its days.
    HistoryFigures growth;
    std::optional<HistoryFigures> benchmark;
    // The XIRR of the range: the value at its start paid in, the flows within it, the value at its end.
    std::optional<double> yearlyRate;
    double profit = 0; // gained within the range
    // Each calendar year the range touches (年度收益), oldest first.
    QList<PeriodReturn> years;
    std::optional<PeriodReturn> bestMonth;
    std::optional<PeriodReturn> worstMonth;
};

// The figures of the range ending at the path's last day; nullopt when it holds fewer than two days
// (counting the start before the first purchase).
std::optional<PathFigures> pathFigures(const PortfolioPath& path, PathRange range, double riskFreeRatePercent);

// A slice of today's holdings: a fund or a category and its market value (after the redemption fee, as
// "持仓收益" shows it).
struct AllocationShare {
    QString label;
    double marketValue = 0;
    double fraction = 0;
};

struct Allocation {
    QList<AllocationShare> byCategory; // largest first
    QList<AllocationShare> byFund;     // largest first
};

// Today's allocation of the valued holdings; `categories` names each fund's category (a fund missing
// from it counts as "未分类"). Pure.
Allocation currentAllocation(const LedgerRecords& records, const QDate& today,
                             const QHash<QString, QString>& categories);

class Database;

// The category name of each of the codes the summary lists, as the 4433 screening names it; nullopt and
// *error when a query failed.
std::optional<QHash<QString, QString>> readFundCategories(Database& db, const QStringList& codes, QString* error);

// The path's days from `from` to `to` (either invalid: no bound) as the rows `quillmere holdings --history`
// writes, the header first: money with two decimals, the growths as returns in percent since the first
// purchase (the benchmark's since the path's first day it has a value for), empty without a benchmark.
QList<QStringList> portfolioPathRows(const PortfolioPath& path, const QDate& from, const QDate& to);
