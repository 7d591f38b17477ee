#include "MemoryScreen.h"

#include "WeightedScreening.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

// The as-of table holds open-end funds only (fengbi 2).
const QVariant OpenEndFund = 2;

// The value the 4433 rule ranks a fund by: a rate of 0 is no figure, below every published rate.
double rankedRate(double rate)
{
    return rate == 0.0 ? -100.0 : rate;
}

// The weighted score's terms in the order its SQL adds them, so that equal settings give equal sums.
struct ScoreTerm {
    double FormulaWeights::*weight;
    const char* column;
};
const std::array<ScoreTerm, 7> ScoreTerms{{
    {&FormulaWeights::sannianrate, "sannianrate"},
    {&FormulaWeights::zhourate, "zhourate"},
    {&FormulaWeights::yuerate, "yuerate"},
    {&FormulaWeights::sanyuerate, "sanyuerate"},
    {&FormulaWeights::liuyuerate, "liuyuerate"},
    {&FormulaWeights::yinianrate, "yinianrate"},
    {&FormulaWeights::ernianrate, "ernianrate"},
}};

int columnOf(const QString& column)
{
    return int(asOfColumns().indexOf(column));
}

} // namespace

MemoryScreen::MemoryScreen(const MemoryDate& date, const Needs& needs) : m_date(date)
{
    std::vector<int>& everyFund = m_members[size_t(Rule4433::Category::OpenEnd)];
    everyFund.resize(date.funds.size());
    std::iota(everyFund.begin(), everyFund.end(), 0);
    for (size_t i = 0; i < date.funds.size(); ++i) {
        const std::optional<Rule4433::Category> category = Rule4433::categoryOf(OpenEndFund, date.leibie[i]);
        if (category && *category != Rule4433::Category::OpenEnd)
            m_members[size_t(*category)].push_back(int(i));
    }
    for (int c = 0; c < Rule4433::CategoryCount; ++c) {
        if (!needs.categories[c])
            continue;
        const std::vector<int>& members = m_members[c];
        for (int p = 0; p < Rule4433::PeriodCount; ++p) {
            if (!needs.periods[p])
                continue;
            const std::vector<double>& rates = date.rates[size_t(columnOf(Rule4433::rateColumn(Rule4433::Period(p))))];
            std::vector<double> values(members.size());
            for (size_t m = 0; m < members.size(); ++m)
                values[m] = rankedRate(rates[size_t(members[m])]);
            Ranking& ranking = m_rankings[c][p];
            ranking.order.resize(members.size());
            std::iota(ranking.order.begin(), ranking.order.end(), 0);
            std::stable_sort(ranking.order.begin(), ranking.order.end(),
                             [&values](int left, int right) { return values[left] > values[right]; });
            ranking.atOrAbove.resize(members.size());
            for (size_t start = 0; start < members.size();) {
                size_t end = start + 1;
                while (end < members.size() && values[ranking.order[end]] == values[ranking.order[start]])
                    ++end;
                for (size_t i = start; i < end; ++i)
                    ranking.atOrAbove[ranking.order[i]] = int(end);
                start = end;
            }
        }
    }
}

MemoryScreen::Needs MemoryScreen::needsOf(const BacktestRule& rule)
{
    Needs needs;
    if (rule.kind != BacktestRule::Kind::Rule4433)
        return needs;
    needs.categories = rule.choices.categories;
    for (int p = 0; p < Rule4433::PeriodCount; ++p)
        needs.periods[p] = rule.choices.periods[p].ticked;
    return needs;
}

MemoryScreen::Picked MemoryScreen::run4433(const Rule4433::Choices& choices) const
{
    // Category by category, as Rule4433::run: a fund passes a period when it ranks strictly above the
    // cut-off, the rate of the category's kth fund.
    Picked picked;
    picked.picks.reserve(m_date.funds.size() / 8);
    for (int c = 0; c < Rule4433::CategoryCount; ++c) {
        if (!choices.categories[c])
            continue;
        const std::vector<int>& members = m_members[c];
        std::array<qint64, Rule4433::PeriodCount> top{};
        int narrowest = -1;
        bool tooFewFunds = false;
        for (int p = 0; p < Rule4433::PeriodCount && !tooFewFunds; ++p) {
            if (!choices.periods[p].ticked)
                continue;
            const std::optional<qint64> k = Rule4433::portion(qint64(members.size()), choices.periods[p].denominator);
            if (!k) {
                picked.refused = true;
                return picked;
            }
            tooFewFunds = *k <= 0;
            top[p] = *k;
            if (narrowest < 0 || top[p] < top[narrowest])
                narrowest = p;
        }
        if (tooFewFunds)
            continue;
        if (narrowest < 0) {
            for (const int member : members)
                picked.picks.push_back(member);
            continue;
        }
        // Only the narrowest period's leaders can pass every period; the other periods are checked
        // narrowest first, so that most funds fail at the first check.
        std::array<int, Rule4433::PeriodCount> others{};
        int otherCount = 0;
        for (int p = 0; p < Rule4433::PeriodCount; ++p) {
            if (choices.periods[p].ticked && p != narrowest)
                others[otherCount++] = p;
        }
        std::sort(others.begin(), others.begin() + otherCount,
                  [&top](int left, int right) { return top[left] < top[right]; });
        std::array<const int*, Rule4433::PeriodCount> ranks{};
        std::array<qint64, Rule4433::PeriodCount> tops{};
        for (int o = 0; o < otherCount; ++o) {
            ranks[o] = m_rankings[c][others[o]].atOrAbove.data();
            tops[o] = top[others[o]];
        }
        const Ranking& leading = m_rankings[c][narrowest];
        for (const int member : leading.order) {
            if (leading.atOrAbove[member] >= top[narrowest])
                break;
            int o = 0;
            while (o < otherCount && ranks[o][member] < tops[o])
                ++o;
            if (o == otherCount)
                picked.picks.push_back(members[member]);
        }
    }
    // A kind of open-end fund passes again within the open-end category: it is one pick, as in Backtest.
    if (choices.categories[size_t(Rule4433::Category::OpenEnd)]) {
        std::vector<char> taken(m_date.funds.size(), 0);
        std::erase_if(picked.picks, [&taken](int fund) { return std::exchange(taken[size_t(fund)], char(1)) != 0; });
    }
    return picked;
}

const std::vector<int>& MemoryScreen::weightedMembers(const QString& category) const
{
    // Every fund of the as-of table is an open-end one: "合并筛选", "选开放基金" and a text the category box
    // does not offer take them all.
    const QString clause = WeightedScreening::categoryClause(category);
    if (clause == WeightedScreening::categoryClause(QStringLiteral("选封闭基金")))
        return m_members[size_t(Rule4433::Category::ClosedEnd)];
    if (clause == WeightedScreening::categoryClause(QStringLiteral("选债券基金")))
        return m_members[size_t(Rule4433::Category::Bond)];
    if (clause == WeightedScreening::categoryClause(QStringLiteral("选货币基金")))
        return m_members[size_t(Rule4433::Category::MoneyMarket)];
    return m_members[size_t(Rule4433::Category::OpenEnd)];
}

std::vector<int> MemoryScreen::runWeighted(const BacktestRule& rule) const
{
    // Sharpe and risk figures do not exist for past days: their weights count as 0, as in Backtest.
    const std::vector<int>& members = weightedMembers(rule.category);
    std::vector<double> scores(members.size(), 0.0);
    for (const ScoreTerm& term : ScoreTerms) {
        const double weight = rule.weights.*term.weight;
        // Adding a zero term leaves every sum as it was.
        if (weight == 0.0)
            continue;
        const std::vector<double>& rates = m_date.rates[size_t(columnOf(QString::fromLatin1(term.column)))];
        for (size_t m = 0; m < members.size(); ++m)
            scores[m] += rates[size_t(members[m])] * weight;
    }
    std::vector<int> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    // Best score first, equal scores the later row first.
    const size_t count = std::min(order.size(), size_t(std::max(rule.top, 0)));
    std::partial_sort(order.begin(), order.begin() + qsizetype(count), order.end(), [&scores](int left, int right) {
        return scores[left] > scores[right] || (scores[left] == scores[right] && left > right);
    });
    std::vector<int> picks;
    picks.reserve(count);
    for (size_t i = 0; i < count; ++i)
        picks.push_back(members[size_t(order[i])]);
    return picks;
}

int MemoryScreen::candidates(const BacktestRule& rule) const
{
    if (rule.kind == BacktestRule::Kind::Weighted)
        return int(weightedMembers(rule.category).size());
    // As Backtest counts them: the kinds of open-end fund lie within the open-end category.
    const bool openEndTicked = rule.choices.categories[size_t(Rule4433::Category::OpenEnd)];
    int total = 0;
    for (int c = 0; c < Rule4433::CategoryCount; ++c) {
        const auto category = Rule4433::Category(c);
        const bool withinOpenEnd =
            openEndTicked && category != Rule4433::Category::OpenEnd && category != Rule4433::Category::ClosedEnd;
        if (rule.choices.categories[c] && !withinOpenEnd)
            total += int(m_members[c].size());
    }
    return total;
}

PeriodOutcome MemoryScreen::measure(const std::vector<int>& picks, const MemoryReturns& returns) const
{
    double sum = 0.0;
    double medians = 0.0;
    double means = 0.0;
    int measured = 0;
    int hits = 0;
    for (const int pick : picks) {
        const MemoryReturns::Fund& fund = returns.funds[size_t(pick)];
        if (std::isnan(fund.value))
            continue;
        sum += fund.value;
        medians += fund.categoryMedian;
        means += fund.categoryMean;
        ++measured;
        if (fund.value > fund.categoryMedian)
            ++hits;
    }
    PeriodOutcome outcome;
    if (measured == 0)
        return outcome;
    outcome.pickMean = sum / measured;
    outcome.categoryMedian = medians / measured;
    outcome.categoryMean = means / measured;
    outcome.excess = *outcome.pickMean - *outcome.categoryMedian;
    outcome.hitRate = 100.0 * hits / double(measured);
    return outcome;
}

std::optional<MemoryScreen::Outcome> MemoryScreen::run(const BacktestRule& rule) const
{
    Outcome made;
    DateOutcome& date = made.date;
    date.date = m_date.day;
    date.hold = m_date.hold;
    date.candidates = candidates(rule);
    // A screen over figures that are all missing would still rank the funds, by nothing.
    if (m_date.hasRates && date.candidates > 0) {
        if (rule.kind == BacktestRule::Kind::Weighted) {
            made.picks = runWeighted(rule);
        } else {
            Picked picked = run4433(rule.choices);
            if (picked.refused)
                return std::nullopt;
            made.picks = std::move(picked.picks);
        }
    }
    if (m_date.toNext)
        date.nextDate = m_date.toNext->end;
    // Without a pick the date holds cash until the next one.
    if (made.picks.empty()) {
        if (m_date.toNext)
            date.toNextDate = PeriodOutcome{};
        return made;
    }
    date.outcome = measure(made.picks, m_date.held);
    // A series whose spacing is its holding period measures the same range twice.
    if (m_date.toNextReturns)
        date.toNextDate = m_date.toNext == m_date.hold ? date.outcome : measure(made.picks, *m_date.toNextReturns);
    return made;
}
