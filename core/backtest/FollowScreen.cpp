/*
 * Simulates holding a screen's picks from date to date, using figures that MemoryFigures has
 * loaded into memory, and compounds the holdings and a benchmark fund by each date's returns to
 * the next date. For each date, run screens it with MemoryScreen, maps the picks to fund places,
 * trades a Portfolio and then grows it. summarize derives the rate, drawdown, volatility, costs
 * and turnover from the resulting path, and csvRows writes the path out. The median column comes
 * from Backtest::growth over the same dates' outcomes, matched by position.
 */
#include "FollowScreen.h"

#include "MemoryFigures.h"
#include "MemoryScreen.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// A fund's return over a spacing as a factor; a fund without one keeps its value.
double growthOf(const MemoryDate& date, int fund)
{
    // date.funds is in ascending order because fill appends fund places in code order, so a binary
    // search finds the fund's place, and that place indexes toNextReturns->funds.
    const auto found = std::lower_bound(date.funds.begin(), date.funds.end(), fund);
    if (found == date.funds.end() || *found != fund)
        return 1.0;
    // run calls this only after checking toNextReturns. A stored 2.5 (percent) gives a factor of
    // 1.025, and NaN gives 1.
    const double value = date.toNextReturns->funds[size_t(found - date.funds.begin())].value;
    return std::isnan(value) ? 1.0 : 1.0 + value / 100.0;
}

// The money of a followed screen: the funds held and what they are worth, and cash.
struct Portfolio {
    QHash<int, double> holdings;
    // The portfolio starts as all cash, so the first trade buys every pick with the whole 1.
    double cash = 1.0;

    double value() const
    {
        double total = cash;
        for (const double held : holdings)
            total += held;
        return total;
    }

    // Sells what left the picks, buys what came with the proceeds in equal parts.
    void trade(const QList<int>& picks, const FollowFees& fees, FollowDate& step)
    {
        const double before = value();
        double sold = 0;
        // erase returns the next iterator, so the iterator only advances past kept funds.
        for (auto held = holdings.begin(); held != holdings.end();) {
            if (picks.contains(held.key())) {
                ++held;
                continue;
            }
            sold += held.value();
            ++step.sold;
            held = holdings.erase(held);
        }
        // The fee is in percent: selling 0.4 at 0.5 costs 0.002 and leaves 0.398 in cash.
        const double redemption = sold * fees.redemption / 100.0;
        cash += sold - redemption;
        QList<int> coming;
        for (const int pick : picks) {
            // Skips funds already held and duplicate picks, so each new fund gets exactly one
            // share.
            if (!holdings.contains(pick) && !coming.contains(pick))
                coming.append(pick);
        }
        double bought = 0;
        double purchase = 0;
        // Only the proceeds of what was sold buy what came: a fund that came with nothing sold waits for
        // the next sale, so that the funds kept are never traded.
        if (!coming.isEmpty() && cash > 0) {
            bought = cash;
            purchase = bought * fees.purchase / 100.0;
            for (const int pick : coming)
                holdings.insert(pick, (bought - purchase) / double(coming.size()));
            cash = 0;
        }
        step.bought = bought > 0 ? int(coming.size()) : 0;
        step.held = int(holdings.size());
        step.costs = redemption + purchase;
        // Selling 0.4 and buying 0.398 out of a value of 1.0 beforehand gives a turnover of 40.
        step.turnover = before > 0 ? 100.0 * std::max(sold, bought) / before : 0.0;
        step.value = value();
    }
};

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

std::optional<FollowResult> FollowScreen::run(const BacktestRule& rule, const BacktestPlan& plan,
                                              const QString& benchmark, const FollowFees& fees, Spacing spacing)
{
    m_error.clear();
    m_benchmarkMissing = false;
    // Only the columns the rule reads are flagged for loading, indexed as in asOfColumns().
    std::array<bool, 8> columns{};
    for (const QString& column : rule.usedColumns())
        columns[size_t(asOfColumns().indexOf(column))] = true;
    MemoryFigures figures(m_db, m_openReader);
    if (!figures.load(plan, columns)) {
        m_error = figures.errorString();
        return std::nullopt;
    }
    const std::vector<QString>& codes = figures.funds().codes;
    const QString benchmarkCode = benchmark.trimmed();
    const auto listed = std::find(codes.begin(), codes.end(), benchmarkCode);
    if (listed == codes.end()) {
        m_benchmarkMissing = true;
        m_error = benchmarkMissingText(benchmarkCode);
        return std::nullopt;
    }
    // The benchmark is a place in MemoryFunds, the same numbering that date.funds holds and that
    // growthOf searches.
    const int benchmarkFund = int(listed - codes.begin());

    FollowResult result;
    QList<DateOutcome> outcomes;
    Portfolio portfolio;
    double benchmarkValue = 1.0;
    for (const MemoryDate& date : figures.dates()) {
        const std::optional<MemoryScreen::Outcome> outcome = MemoryScreen(date, MemoryScreen::needsOf(rule)).run(rule);
        if (!outcome) {
            m_error = QStringLiteral("输入的分母不符合要求!");
            return std::nullopt;
        }
        outcomes.append(outcome->date);
        // MemoryScreen's picks are places within date.funds. They are mapped to MemoryFunds places
        // so that holdings keep the same keys across dates whose fund lists differ.
        QList<int> picks;
        for (const int pick : outcome->picks)
            picks.append(date.funds[size_t(pick)]);
        FollowDate step;
        step.date = date.day;
        portfolio.trade(picks, fees, step);
        // The benchmark is recorded before it grows, so a step's value and its benchmark both
        // stand at the step's own date.
        step.benchmark = benchmarkValue;
        result.path.append(step);
        // A date without returns to a next date ends the path, and any later dates are not run.
        if (!date.toNextReturns)
            break;
        for (auto held = portfolio.holdings.begin(); held != portfolio.holdings.end(); ++held)
            held.value() *= growthOf(date, held.key());
        benchmarkValue *= growthOf(date, benchmarkFund);
        // Only the last date gets an extra end point at the end of its next range. It is marked as
        // not traded on, so summarize leaves it out of the mean turnover.
        if (&date == &figures.dates().back()) {
            FollowDate end;
            end.date = date.toNext->end;
            end.held = int(portfolio.holdings.size());
            end.value = portfolio.value();
            end.benchmark = benchmarkValue;
            end.tradedOn = false;
            result.path.append(end);
        }
    }
    // The medians' growth as the backtest's picture draws it, point for point.
    const QList<GrowthPoint> growth = Backtest::growth(outcomes);
    // The loop is bounded by both sizes. A point with no growth entry keeps its median of 1.
    for (qsizetype i = 0; i < result.path.size() && i < growth.size(); ++i)
        result.path[i].median = growth.at(i).median;
    summarize(result, spacing);
    return result;
}

QString FollowScreen::benchmarkMissingText(const QString& benchmark)
{
    return QStringLiteral("排行服务的回答里没有基金 %1，它不能作为基准。").arg(benchmark);
}

void FollowScreen::summarize(FollowResult& result, Spacing spacing)
{
    if (result.path.isEmpty())
        return;
    result.finalValue = result.path.constLast().value;
    // The rate compounds over calendar days: a final value of 1.1 over 730 days gives 1.1^0.5 − 1,
    // about 4.88%.
    const qint64 days = result.path.constFirst().date.daysTo(result.path.constLast().date);
    if (days > 0)
        result.yearlyRate = (std::pow(result.finalValue, 365.0 / double(days)) - 1.0) * 100.0;
    // The running high starts at 0 and takes each value as it comes. A high of 1.2 followed by a
    // value of 0.9 gives a drawdown of 25%.
    double high = 0;
    std::vector<double> returns;
    double turnover = 0;
    int traded = 0;
    for (qsizetype i = 0; i < result.path.size(); ++i) {
        const FollowDate& step = result.path.at(i);
        high = std::max(high, step.value);
        result.maxDrawdown = std::max(result.maxDrawdown, 100.0 * (high - step.value) / high);
        result.totalCosts += step.costs;
        // The returns run between consecutive points, including the step to the end point.
        if (i > 0)
            returns.push_back(step.value / result.path.at(i - 1).value - 1.0);
        if (step.tradedOn) {
            turnover += step.turnover;
            ++traded;
        }
    }
    result.meanTurnover = traded > 0 ? turnover / traded : 0.0;
    if (returns.size() >= 2) {
        double mean = 0;
        for (const double r : returns)
            mean += r;
        mean /= double(returns.size());
        double squares = 0;
        for (const double r : returns)
            squares += (r - mean) * (r - mean);
        // This is the sample standard deviation (divided by n−1), scaled to a year by the square
        // root of the periods per year. Quarterly spacing multiplies it by 2.
        result.volatility =
            100.0 * std::sqrt(squares / double(returns.size() - 1)) * std::sqrt(12.0 / spacingMonths(spacing));
    }
}

QList<QStringList> FollowScreen::csvRows(const FollowResult& result)
{
    // The header is split on commas so that it has as many cells as each data row.
    QList<QStringList> rows{QStringLiteral("日期,持有基金数,买入,卖出,换手率(%),费用,组合净值,基准净值,同类中位数净值")
                                .split(QLatin1Char(','))};
    for (const FollowDate& step : result.path) {
        rows.append({step.date.toString(Qt::ISODate), QString::number(step.held), QString::number(step.bought),
                     QString::number(step.sold), number(step.turnover, 4), number(step.costs, 6), number(step.value, 6),
                     number(step.benchmark, 6), number(step.median, 6)});
    }
    return rows;
}
