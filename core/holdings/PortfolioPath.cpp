/*
 * Builds the portfolio's day-by-day path from the valued holdings, then derives a range's figures,
 * today's allocation and export rows from it. fundPaths turns the lots and booked events of
 * valueHoldings into sorted share changes per fund, pathDays gathers the trading days, and
 * portfolioPath walks those days once, applying each fund's changes up to the day, valuing its
 * shares at the latest unit value and chaining a time-weighted growth. pathFigures rebuilds that
 * growth as a NetValueHistory with a leading start point, so computeFigures, xirr and the period
 * returns share one indexing. readFundCategories supplies the category names that
 * currentAllocation groups by.
 */
#include "PortfolioPath.h"

#include "Database.h"
#include "Holdings.h"
#include "Rule4433.h"
#include "ValueText.h"
#include "Xirr.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

// A change of one fund's shares or of the money moved, in the order the valuation books a day: payouts
// and splits belong to the shares held before the day, then come purchases, then sales.
struct ShareChange {
    // The numeric order is the within-day booking order used by the sort in fundPaths, e.g. a
    // purchase and a sale on one day book the purchase first, so the sale can take its shares;
    // renumbering changes results.
    enum Kind { Payout = 0, Split = 1, Purchase = 2, Sale = 3 };
    QDate date;
    Kind kind = Purchase;
    // For a Split this is a ratio that multiplies the shares held; for the other kinds it is
    // added, or removed by a sale.
    double shares = 0; // bought, sold, reinvested; the split's shares per share
    double cash = 0;   // paid for a purchase, received from a payout in cash or a sale
};

struct FundPath {
    // Points into records.histories, so the records passed to fundPaths must outlive the FundPath.
    const NetValueHistory* history = nullptr;
    QList<ShareChange> changes;
    // Where the walk over the days stands.
    qsizetype nextChange = 0;
    // Starts at -1, before the history's first point; advanceTo only moves it forward, so days
    // must be visited in ascending order.
    qsizetype valueIndex = -1; // the history's latest point on or before the day
    double shares = 0;
};

// Every fund's changes from the valued ledger; funds without a stored history are listed in leftOut.
QHash<QString, FundPath> fundPaths(const LedgerRecords& records, const HoldingsView& view, QStringList& leftOut)
{
    QHash<QString, FundPath> funds;
    QSet<QString> without;
    for (const Holding& holding : view.purchases) {
        const auto history = records.histories.constFind(holding.code);
        // A fund with no history never gets a FundPath, so its events are skipped below as well.
        if (history == records.histories.cend() || history->isEmpty()) {
            without.insert(holding.code);
            continue;
        }
        // A lot with no known bought shares adds nothing; a fund whose lots all lack them gets no
        // FundPath and is not listed in leftOut either.
        if (!holding.boughtShares)
            continue;
        FundPath& fund = funds[holding.code];
        fund.history = &*history;
        fund.changes.append({holding.purchaseDate, ShareChange::Purchase, *holding.boughtShares, holding.amount});
    }
    // Confirmed shares by payout id, looked up through each reinvested payout event's payoutId.
    QHash<qint64, double> confirmedShares;
    for (const RecordedPayout& payout : records.recordedPayouts) {
        if (payout.shares)
            confirmedShares.insert(payout.id, *payout.shares);
    }
    for (const LedgerEvent& event : view.events) {
        const auto fund = funds.find(event.code);
        // Only events of funds on the path that were booked without a problem reach the switch,
        // which dereferences the optional fields its kind uses: shares and amount for a sale,
        // amount for a payout, perShare for a split.
        if (fund == funds.end() || !event.problem.isEmpty())
            continue;
        switch (event.kind) {
        case LedgerEvent::Kind::Sale:
            fund->changes.append({event.date, ShareChange::Sale, *event.shares, *event.amount});
            break;
        case LedgerEvent::Kind::CashPayout:
            fund->changes.append({event.date, ShareChange::Payout, 0, *event.amount});
            break;
        case LedgerEvent::Kind::ReinvestedPayout: {
            // A statement's confirmed shares stand; the others were bought at the day's unit value.
            const auto confirmed = confirmedShares.constFind(event.payoutId);
            if (confirmed != confirmedShares.cend())
                fund->changes.append({event.date, ShareChange::Payout, *confirmed, 0});
            else if (event.unitValue)
                fund->changes.append({event.date, ShareChange::Payout, *event.amount / *event.unitValue, 0});
            break;
        }
        case LedgerEvent::Kind::Split:
            fund->changes.append({event.date, ShareChange::Split, *event.perShare, 0});
            break;
        }
    }
    for (FundPath& fund : funds) {
        // stable_sort keeps changes of one date and kind in the order appended: lots in the view's
        // order, then events in the view's order.
        std::stable_sort(fund.changes.begin(), fund.changes.end(), [](const ShareChange& a, const ShareChange& b) {
            return a.date != b.date ? a.date < b.date : a.kind < b.kind;
        });
    }
    // Sorted so that the listed funds come out in a fixed order.
    leftOut = QStringList(without.cbegin(), without.cend());
    std::sort(leftOut.begin(), leftOut.end());
    return funds;
}

// The trading days of the funds' histories from the first purchase to today.
QList<QDate> pathDays(const QHash<QString, FundPath>& funds, const QDate& today)
{
    // Each fund in the map holds at least its purchase, so first is valid whenever there is any
    // fund.
    QDate first;
    for (const FundPath& fund : funds) {
        if (!fund.changes.isEmpty() && (!first.isValid() || fund.changes.constFirst().date < first))
            first = fund.changes.constFirst().date;
    }
    QSet<QDate> days;
    for (const FundPath& fund : funds) {
        // The union over all funds: a day that trades for one fund only is still a path day, and
        // the others keep their latest value.
        for (const NetValuePoint& point : *fund.history) {
            if (point.tradingDay && point.date >= first && point.date <= today)
                days.insert(point.date);
        }
    }
    QList<QDate> sorted(days.cbegin(), days.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Moves the index to the history's latest point on or before the day.
void advanceTo(const NetValueHistory& history, qsizetype& index, const QDate& day)
{
    // Expects the history in ascending date order; from -1 the first step reads point 0.
    while (index + 1 < history.size() && history.at(index + 1).date <= day)
        ++index;
}

} // namespace

// Example of one step: previous unit value 2.0, the next point pays 0.1 per share and splits 2,
// new unit value 1.05; shares 2, cash 0.1, factor (2 × 1.05 + 0.1) / 2 = 1.1.
QList<std::optional<double>> heldShareGrowth(const NetValueHistory& history, const QList<QDate>& days)
{
    QList<std::optional<double>> growths;
    growths.reserve(days.size());
    qsizetype index = -1;
    std::optional<double> growth;
    for (const QDate& day : days) {
        const qsizetype previous = index;
        advanceTo(history, index, day);
        // Days before the history's first point stay nullopt and growth stays unset, so the first
        // valued day becomes 1.
        if (index < 0) {
            growths.append(std::nullopt);
            continue;
        }
        if (!growth) {
            growth = 1;
        } else if (index != previous) {
            double shares = 1;
            double cash = 0;
            // The payout of each passed point is taken on the shares held before that point's
            // split, so a point with both pays on the old shares.
            for (qsizetype i = previous + 1; i <= index; ++i) {
                const NetValuePoint& point = history.at(i);
                cash += shares * point.payoutPerShare;
                if (point.splitRatio > 0)
                    shares *= point.splitRatio;
            }
            *growth *= (shares * history.at(index).unitValue + cash) / history.at(previous).unitValue;
        }
        growths.append(growth);
    }
    return growths;
}

PortfolioPath portfolioPath(const LedgerRecords& records, const QDate& today, const NetValueHistory* benchmark)
{
    PortfolioPath path;
    // The holdings are valued once; fundPaths reads its lots and events and the walk needs no
    // further valuation.
    const HoldingsView view = valueHoldings(records, today);
    QHash<QString, FundPath> funds = fundPaths(records, view, path.leftOut);
    const QList<QDate> days = pathDays(funds, today);

    path.points.reserve(days.size());
    // The previous path day's closing market value, the base of the next day's factor.
    double previousValue = 0;
    double growth = 1;
    double netInvested = 0;
    double cashReceived = 0;
    for (const QDate& day : days) {
        PathPoint point;
        point.date = day;
        double cashPaidOut = 0;
        for (FundPath& fund : funds) {
            // Applies every change dated up to the day in the sorted order; a change on a
            // non-trading day is booked on the next path day, and one after the last path day is
            // never booked.
            while (fund.nextChange < fund.changes.size() && fund.changes.at(fund.nextChange).date <= day) {
                const ShareChange& change = fund.changes.at(fund.nextChange++);
                switch (change.kind) {
                case ShareChange::Payout:
                    fund.shares += change.shares;
                    cashPaidOut += change.cash;
                    break;
                case ShareChange::Split:
                    fund.shares *= change.shares;
                    break;
                case ShareChange::Purchase:
                    fund.shares += change.shares;
                    point.purchased += change.cash;
                    break;
                case ShareChange::Sale:
                    // Clamped at zero so that selling more than is held cannot leave negative
                    // shares.
                    fund.shares = std::max(0.0, fund.shares - change.shares);
                    point.received += change.cash;
                    // Sale proceeds lower netInvested here; the day's purchases are added after
                    // the loop.
                    netInvested -= change.cash;
                    break;
                }
            }
            // A fund with no history point on or before the day adds nothing to the market value
            // even if it holds shares.
            advanceTo(*fund.history, fund.valueIndex, day);
            if (fund.valueIndex >= 0)
                point.marketValue += fund.shares * fund.history->at(fund.valueIndex).unitValue;
        }
        // Only cash payouts count as received; reinvested ones changed shares above.
        point.received += cashPaidOut;
        cashReceived += cashPaidOut;
        netInvested += point.purchased;
        // Example: previous close 1000, 500 bought today, close 1530, nothing received; before is
        // 1500 and the factor 1530 / 1500 = 1.02.
        const double before = previousValue + point.purchased;
        // A day that starts with nothing invested has no return of its own.
        if (before > 0)
            growth *= (point.marketValue + point.received) / before;
        point.growth = growth;
        point.netInvested = netInvested;
        point.cashReceived = cashReceived;
        // Example: market value 1530, netInvested 1500, cash payouts 20 gives a profit of 50.
        point.profit = point.marketValue - netInvested + cashReceived;
        previousValue = point.marketValue;
        path.points.append(point);
    }
    if (benchmark) {
        // The same days as the path, so growths lines up index for index with path.points.
        const QList<std::optional<double>> growths = heldShareGrowth(*benchmark, days);
        for (qsizetype i = 0; i < growths.size(); ++i)
            path.points[i].benchmarkGrowth = growths.at(i);
    }
    return path;
}

namespace {

// The path's growths as a history for the chart's figures, starting at 1 the day before the first point:
// the first day's own return (its fees) belongs to the whole path.
NetValueHistory growthHistory(const PortfolioPath& path, bool ofBenchmark)
{
    // Each point carries the growth in both of its value fields.
    NetValueHistory history;
    history.reserve(path.points.size() + 1);
    // The start point makes history[i] path.points[i - 1]; the benchmark gets none, since its
    // growth is already 1 on its first valued day.
    if (!ofBenchmark && !path.points.isEmpty())
        history.append({path.points.constFirst().date.addDays(-1), 1.0, 1.0});
    for (const PathPoint& point : path.points) {
        const std::optional<double> growth = ofBenchmark ? point.benchmarkGrowth : std::optional(point.growth);
        // Benchmark days without a value are left out, so the benchmark history does not index
        // like the path.
        if (growth)
            history.append({point.date, *growth, *growth});
    }
    return history;
}

QDate reachBack(const QDate& last, PathRange range)
{
    switch (range) {
    case PathRange::OneMonth:
        // addMonths and addYears move to the month's last day when the day does not exist there,
        // e.g. 2024-03-31 back one month gives 2024-02-29.
        return last.addMonths(-1);
    case PathRange::ThreeMonths:
        return last.addMonths(-3);
    case PathRange::SixMonths:
        return last.addMonths(-6);
    case PathRange::OneYear:
        return last.addYears(-1);
    case PathRange::ThreeYears:
        return last.addYears(-3);
    case PathRange::ThisYear:
        // The close of the previous year, e.g. 2023-12-31 for a last day in 2024.
        return QDate(last.year() - 1, 12, 31);
    case PathRange::All:
        break;
    }
    // An invalid date for All, which startIndex takes as the start point.
    return {};
}

// The index into the growth history (with its start point) the range is measured from: the last day on or
// before the day it reaches back to, or the start.
qsizetype startIndex(const NetValueHistory& history, PathRange range)
{
    // Needs a non-empty history; pathFigures only calls this with two points or more.
    const QDate reach = reachBack(history.constLast().date, range);
    if (!reach.isValid())
        return 0;
    const auto after = std::upper_bound(history.cbegin(), history.cend(), reach,
                                        [](const QDate& day, const NetValuePoint& point) { return day < point.date; });
    // upper_bound finds the first point after the reach and one step back is the last on or before
    // it, e.g. a reach on a Saturday gives the Friday; a reach before every point gives the start
    // point.
    return after == history.cbegin() ? 0 : after - history.cbegin() - 1;
}

// What a point of the growth history stood at: the path's point, or nothing gained before the first one.
struct Mark {
    // The defaults match the start point: growth 1, nothing gained.
    double growth = 1;
    double profit = 0;
    std::optional<double> benchmarkGrowth;
};

// Returns of the calendar periods (years, or months when `monthly`) after `start`, each measured from the
// close of the one before or from the start.
QList<PeriodReturn> periodReturns(const PortfolioPath& path, qsizetype firstPoint, const Mark& start, bool monthly)
{
    QList<PeriodReturn> periods;
    Mark base = start;
    for (qsizetype i = firstPoint; i < path.points.size(); ++i) {
        const PathPoint& point = path.points.at(i);
        // A point closes its period when it is the last point or the next one falls in another
        // year, or another month when monthly, e.g. 2024-01-31 followed by 2024-02-01 closes
        // January.
        const bool lastOfPeriod = i + 1 == path.points.size() ||
                                  path.points.at(i + 1).date.year() != point.date.year() ||
                                  (monthly && path.points.at(i + 1).date.month() != point.date.month());
        if (!lastOfPeriod)
            continue;
        PeriodReturn period;
        period.year = point.date.year();
        period.month = monthly ? point.date.month() : 0;
        // Example: a period closing at 1.10 after a base of 1.05 returns 1.10 / 1.05 − 1 ≈ 0.0476.
        period.growthReturn = point.growth / base.growth - 1;
        period.profit = point.profit - base.profit;
        // No benchmark return for a period unless both its base and its close have a benchmark
        // value.
        if (point.benchmarkGrowth && base.benchmarkGrowth)
            period.benchmarkReturn = *point.benchmarkGrowth / *base.benchmarkGrowth - 1;
        periods.append(period);
        // The next period is measured from this period's close.
        base = {point.growth, point.profit, point.benchmarkGrowth};
    }
    return periods;
}

} // namespace

std::optional<PathFigures> pathFigures(const PortfolioPath& path, PathRange range, double riskFreeRatePercent)
{
    const NetValueHistory history = growthHistory(path, false);
    // The history has one point per path point plus the start, so this rejects only an empty path
    // and keeps constLast below valid.
    if (history.size() < 2)
        return std::nullopt;
    const qsizetype first = startIndex(history, range);
    const auto growth = computeFigures(history, first, riskFreeRatePercent);
    if (!growth)
        return std::nullopt;
    PathFigures figures;
    figures.growth = *growth;

    // history[i] is path.points[i - 1]; history[0] is the start before anything was bought.
    const qsizetype firstPoint = first; // the first point after the range's start
    // Before the first purchase nothing was gained, and the benchmark starts at 1.
    Mark start{1, 0, 1.0};
    QList<CashFlow> flows;
    // A range starting on a path day treats that day's close as paid in and measures growth and
    // profit from it; from the start point only the purchases are paid in.
    if (first > 0) {
        const PathPoint& opening = path.points.at(first - 1);
        start = {opening.growth, opening.profit, opening.benchmarkGrowth};
        // Money paid in is negative and money received positive, as the purchases and receipts
        // below are.
        flows.append({opening.date, -opening.marketValue});
    }
    for (qsizetype i = firstPoint; i < path.points.size(); ++i) {
        const PathPoint& point = path.points.at(i);
        // A day with both purchases and receipts gives two separate flows.
        if (point.purchased > 0)
            flows.append({point.date, -point.purchased});
        if (point.received > 0)
            flows.append({point.date, point.received});
    }
    const PathPoint& last = path.points.constLast();
    // The closing market value is the final inflow, next to any receipt of the same day.
    flows.append({last.date, last.marketValue});
    figures.yearlyRate = xirr(flows);
    figures.profit = last.profit - start.profit;

    const NetValueHistory benchmark = growthHistory(path, true);
    if (!benchmark.isEmpty()) {
        // Starts the benchmark at its first point on or after the date the growth figures are
        // measured from.
        const auto from =
            std::lower_bound(benchmark.cbegin(), benchmark.cend(), figures.growth.from,
                             [](const NetValuePoint& point, const QDate& day) { return point.date < day; });
        figures.benchmark = computeFigures(benchmark, from - benchmark.cbegin(), riskFreeRatePercent);
    }

    // Years and months are both measured from the same base as the range's profit.
    figures.years = periodReturns(path, firstPoint, start, false);
    const QList<PeriodReturn> months = periodReturns(path, firstPoint, start, true);
    for (const PeriodReturn& month : months) {
        // The strict comparisons keep the earliest of months with equal returns.
        if (!figures.bestMonth || month.growthReturn > figures.bestMonth->growthReturn)
            figures.bestMonth = month;
        if (!figures.worstMonth || month.growthReturn < figures.worstMonth->growthReturn)
            figures.worstMonth = month;
    }
    return figures;
}

namespace {

QList<AllocationShare> sharesOf(const QMap<QString, double>& values, double total)
{
    QList<AllocationShare> shares;
    // A QMap iterates by label, so after the stable sort slices of equal value stay in label
    // order; a total of zero gives every slice a fraction of 0.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        shares.append({it.key(), it.value(), total > 0 ? it.value() / total : 0});
    std::stable_sort(shares.begin(), shares.end(),
                     [](const AllocationShare& a, const AllocationShare& b) { return a.marketValue > b.marketValue; });
    return shares;
}

} // namespace

Allocation currentAllocation(const LedgerRecords& records, const QDate& today,
                             const QHash<QString, QString>& categories)
{
    const HoldingsView view = valueHoldings(records, today);
    QMap<QString, double> byFund;
    QMap<QString, double> byCategory;
    double total = 0;
    for (const Holding& holding : view.purchases) {
        // Unvalued holdings and those worth nothing or less are left out of both groupings and the
        // total.
        if (!holding.isValued() || *holding.marketValue <= 0)
            continue;
        // Each lot adds to its fund's slice, so several lots of one fund sum into one slice.
        byFund[QStringLiteral("%1 %2").arg(holding.code, holding.name)] += *holding.marketValue;
        byCategory[categories.value(holding.code, QStringLiteral("未分类"))] += *holding.marketValue;
        total += *holding.marketValue;
    }
    return {sharesOf(byCategory, total), sharesOf(byFund, total)};
}

std::optional<QHash<QString, QString>> readFundCategories(Database& db, const QStringList& codes, QString* error)
{
    QHash<QString, QString> categories;
    for (const QString& code : codes) {
        // One query per code; the first failure returns nullopt with *error set, so error must be
        // non-null whenever a query can fail.
        const auto rows = db.query(QStringLiteral("select fengbi, leibie from newguizongb where code=?"), {code});
        if (!rows) {
            *error = db.errorString();
            return std::nullopt;
        }
        if (rows->isEmpty())
            continue;
        // Only the first row is read; codes without a row or without a category are absent from
        // the result.
        const auto category = Rule4433::categoryOf(rows->value(0, 0), rows->value(0, 1));
        if (category)
            categories.insert(code, Rule4433::categoryName(*category));
    }
    return categories;
}

QList<QStringList> portfolioPathRows(const PortfolioPath& path, const QDate& from, const QDate& to)
{
    QList<QStringList> rows{{QStringLiteral("日期"), QStringLiteral("市值"), QStringLiteral("投入本金"),
                             QStringLiteral("现金分红"), QStringLiteral("累计收益"), QStringLiteral("时间加权收益(%)"),
                             QStringLiteral("基准收益(%)")}};
    for (const PathPoint& point : path.points) {
        // Both bounds are inclusive.
        if ((from.isValid() && point.date < from) || (to.isValid() && point.date > to))
            continue;
        // Growths are written as returns in percent, e.g. a growth of 1.1 becomes 10.00; a day
        // without a benchmark value gets an empty cell.
        rows.append({point.date.toString(Qt::ISODate), twoDecimals(point.marketValue), twoDecimals(point.netInvested),
                     twoDecimals(point.cashReceived), twoDecimals(point.profit), twoDecimals((point.growth - 1) * 100),
                     point.benchmarkGrowth ? twoDecimals((*point.benchmarkGrowth - 1) * 100) : QString()});
    }
    return rows;
}
