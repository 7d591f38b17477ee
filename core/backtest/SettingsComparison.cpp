/*
 * Runs many settings of one screen against training and test dates at once and ranks them. run
 * merges the columns and screen needs of every setting and loads the dates of both plans once
 * through MemoryFigures. It then builds one MemoryScreen per date in parallel, runs each setting
 * over every date in parallel, and splits the outcomes into in-sample and out-of-sample figures.
 * rank places each setting by mean excess on each side, correlates the two orders with Spearman's
 * coefficient, and writes the verdict and the base's place; csvRows lays out the ranking for
 * export.
 */
#include "SettingsComparison.h"

#include "MemoryFigures.h"
#include "MemoryScreen.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

// 1 for the best value; values equal to it share its place.
int placeOf(const std::optional<double>& value, const QList<std::optional<double>>& all)
{
    if (!value)
        return 0;
    // This is competition ranking: 1 plus the count of strictly better values. For excesses 5, 5,
    // 3 and none, both 5s place 1, the 3 places 3 and none places 0; missing values never count as
    // better.
    return 1 + int(std::count_if(all.begin(), all.end(),
                                 [&](const std::optional<double>& other) { return other && *other > *value; }));
}

// The ranks of the values, 1 for the smallest, equal values sharing the mean of their ranks.
std::vector<double> ranksOf(const std::vector<double>& values)
{
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t left, size_t right) { return values[left] < values[right]; });
    std::vector<double> ranks(values.size());
    // Walks runs of equal values in sorted order, and each run at sorted positions start+1 to end
    // gets their mean. For 10, 20, 20, 30 the 20s cover positions 2 and 3, so the ranks are 1,
    // 2.5, 2.5, 4.
    for (size_t start = 0; start < order.size();) {
        size_t end = start + 1;
        while (end < order.size() && values[order[end]] == values[order[start]])
            ++end;
        const double shared = (double(start + 1) + double(end)) / 2.0;
        for (size_t i = start; i < end; ++i)
            ranks[order[i]] = shared;
        start = end;
    }
    return ranks;
}

QString placeText(int place, int of)
{
    return place > 0 ? QStringLiteral("排第 %1 / %2").arg(place).arg(of) : QStringLiteral("没有选出基金");
}

QString figure(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 4) : QString();
}

BacktestPlan joined(const BacktestPlan& first, const BacktestPlan& second)
{
    // Keeps the first plan's other fields, such as leftOut, and appends the second plan's dates
    // with their holds and toNext entries, so the joined dates run train first, then test.
    BacktestPlan plan = first;
    plan.dates += second.dates;
    plan.holds += second.holds;
    plan.toNext += second.toNext;
    return plan;
}

} // namespace

SeriesFigures SettingsComparison::figuresOf(const QList<DateOutcome>& outcomes, int leftOut)
{
    SeriesFigures figures;
    figures.summary = Backtest::summarize(outcomes, leftOut);
    const QList<GrowthPoint> growth = Backtest::growth(outcomes);
    // An empty series has no growth point, which leaves growth as nullopt.
    if (!growth.isEmpty())
        figures.growth = growth.constLast().picks;
    return figures;
}

std::optional<double> SettingsComparison::rankCorrelation(const std::vector<double>& left,
                                                          const std::vector<double>& right)
{
    if (left.size() < 2 || left.size() != right.size())
        return std::nullopt;
    const std::vector<double> a = ranksOf(left);
    const std::vector<double> b = ranksOf(right);
    // Mean ranks for ties keep the rank sum at n(n+1)/2, so the mean rank is (n+1)/2 on both
    // sides. The result is the Pearson correlation of the ranks.
    const double meanRank = (double(a.size()) + 1.0) / 2.0;
    double covariance = 0;
    double varianceA = 0;
    double varianceB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        covariance += (a[i] - meanRank) * (b[i] - meanRank);
        varianceA += (a[i] - meanRank) * (a[i] - meanRank);
        varianceB += (b[i] - meanRank) * (b[i] - meanRank);
    }
    // When every value on one side is tied, there is nothing to correlate.
    if (varianceA == 0 || varianceB == 0)
        return std::nullopt;
    return covariance / std::sqrt(varianceA * varianceB);
}

std::optional<Comparison> SettingsComparison::run(const BacktestRule& base,
                                                  const QList<SettingVariation::Setting>& settings,
                                                  const BacktestPlan& train, const BacktestPlan& test)
{
    // Cleared first, so a cancelled run, which returns nullopt, reports no error.
    m_error.clear();
    const QList<SettingVariation::Setting> compared = SettingVariation::withBase(base, settings);
    const QString baseText = SettingVariation::textOf(base);

    std::array<bool, 8> columns{};
    MemoryScreen::Needs needs;
    // Taken as a union over every compared setting, so the single load and the per-date screens
    // serve all of them.
    for (const SettingVariation::Setting& setting : compared) {
        for (const QString& column : setting.rule.usedColumns())
            columns[size_t(asOfColumns().indexOf(column))] = true;
        const MemoryScreen::Needs own = MemoryScreen::needsOf(setting.rule);
        for (size_t c = 0; c < own.categories.size(); ++c)
            needs.categories[c] = needs.categories[c] || own.categories[c];
        for (size_t p = 0; p < own.periods.size(); ++p)
            needs.periods[p] = needs.periods[p] || own.periods[p];
    }
    MemoryFigures figures(m_db, m_openReader);
    if (!figures.load(joined(train, test), columns)) {
        m_error = figures.errorString();
        return std::nullopt;
    }
    // One screen per loaded date, built in parallel; each task writes only its own slot, so no
    // lock is needed.
    std::vector<std::unique_ptr<MemoryScreen>> screens(figures.dates().size());
    std::vector<size_t> dates(screens.size());
    std::iota(dates.begin(), dates.end(), 0);
    QtConcurrent::blockingMap(
        dates, [&](size_t d) { screens[d] = std::make_unique<MemoryScreen>(figures.dates()[d], needs); });

    std::vector<SettingFigures> results(size_t(compared.size()));
    // Uses char rather than bool because std::vector<bool> packs bits, and parallel writes to
    // neighbouring flags would touch the same byte.
    std::vector<char> refused(results.size(), 0);
    std::vector<size_t> indices(results.size());
    std::iota(indices.begin(), indices.end(), 0);
    const size_t trainDates = size_t(train.dates.size());
    const auto cancelled = [this] { return m_cancelled && m_cancelled(); };
    QtConcurrent::blockingMap(indices, [&](size_t s) {
        // Cancellation is checked once per setting; a setting that has already started runs all
        // its dates.
        if (cancelled())
            return;
        const BacktestRule& rule = compared.at(qsizetype(s)).rule;
        QList<DateOutcome> in;
        QList<DateOutcome> out;
        // Dates below trainDates count as in sample and the rest as out of sample. This relies on
        // the loaded dates following the joined plan's order, train first.
        for (size_t d = 0; d < screens.size(); ++d) {
            std::optional<MemoryScreen::Outcome> outcome = screens[d]->run(rule);
            if (!outcome) {
                // If a screen refuses the rule on any date, the whole setting is marked refused,
                // and run fails with an error after the map.
                refused[s] = 1;
                return;
            }
            (d < trainDates ? in : out).append(std::move(outcome->date));
        }
        SettingFigures& result = results[s];
        result.text = compared.at(qsizetype(s)).text;
        // The base is found by text, the same way withBase decided to add it.
        result.isBase = result.text == baseText;
        result.in = figuresOf(in, train.leftOut);
        result.out = figuresOf(out, test.leftOut);
    });
    // Checked again after the map, since skipped settings left empty results behind.
    if (cancelled())
        return std::nullopt;
    if (std::any_of(refused.begin(), refused.end(), [](char r) { return r != 0; })) {
        m_error = QStringLiteral("输入的分母不符合要求!");
        return std::nullopt;
    }
    return rank(std::move(results));
}

Comparison SettingsComparison::rank(std::vector<SettingFigures> results)
{
    Comparison comparison;
    QList<std::optional<double>> ins;
    QList<std::optional<double>> outs;
    for (const SettingFigures& result : results) {
        ins.append(result.in.summary.meanExcess);
        outs.append(result.out.summary.meanExcess);
    }
    std::vector<double> pairedIn;
    std::vector<double> pairedOut;
    for (SettingFigures& result : results) {
        // rankedIn and rankedOut count only settings with a figure on that side, and only settings
        // with both figures feed the correlation.
        result.inPlace = placeOf(result.in.summary.meanExcess, ins);
        result.outPlace = placeOf(result.out.summary.meanExcess, outs);
        comparison.rankedIn += result.inPlace > 0 ? 1 : 0;
        comparison.rankedOut += result.outPlace > 0 ? 1 : 0;
        if (result.inPlace > 0 && result.outPlace > 0) {
            pairedIn.push_back(*result.in.summary.meanExcess);
            pairedOut.push_back(*result.out.summary.meanExcess);
        }
    }
    comparison.rankCorrelation = rankCorrelation(pairedIn, pairedOut);
    // Settings without an in-sample figure go last, each keeping the variation's order.
    std::stable_sort(results.begin(), results.end(), [](const SettingFigures& left, const SettingFigures& right) {
        // A setting without an in-sample place sorts after one that has it. stable_sort keeps
        // input order both for settings that share a place and for settings without one.
        if (left.inPlace == 0 || right.inPlace == 0)
            return right.inPlace == 0 && left.inPlace != 0;
        return left.inPlace < right.inPlace;
    });
    comparison.ranked = QList<SettingFigures>(results.begin(), results.end());
    if (comparison.ranked.isEmpty())
        return comparison;

    const SettingFigures& best = comparison.ranked.constFirst();
    // The verdict comes from the first setting. If it has no in-sample place, no setting has one,
    // since those sort last.
    if (best.inPlace == 0)
        comparison.verdict = QStringLiteral("样本内没有一个设置选出基金。");
    else if (best.outPlace == 0)
        comparison.verdict = QStringLiteral("样本内最好的设置，样本外没有选出基金");
    else
        comparison.verdict =
            QStringLiteral("样本内最好的设置，样本外排第 %1 / %2").arg(best.outPlace).arg(comparison.rankedOut);
    for (const SettingFigures& result : comparison.ranked) {
        // If several results carry the base's text, the last one in ranking order sets basePlace.
        if (result.isBase) {
            comparison.basePlace = QStringLiteral("默认设置 %1：样本内%2，样本外%3")
                                       .arg(result.text, placeText(result.inPlace, comparison.rankedIn),
                                            placeText(result.outPlace, comparison.rankedOut));
        }
    }
    return comparison;
}

QList<QStringList> SettingsComparison::csvRows(const Comparison& comparison)
{
    QList<QStringList> rows{QStringLiteral("设置,样本内超额(%),样本内正超额占比(%),样本内胜率(%),样本内增长,"
                                           "样本外超额(%),样本外正超额占比(%),样本外胜率(%),样本外增长")
                                .split(QLatin1Char(','))};
    for (const SettingFigures& setting : comparison.ranked) {
        QStringList row{setting.text};
        // Writes four figures per side, in sample first, which with the setting text fills the
        // header's nine columns. Missing figures become empty cells; the rest are written with
        // four decimals.
        for (const SeriesFigures* series : {&setting.in, &setting.out}) {
            row << figure(series->summary.meanExcess) << figure(series->summary.positiveShare)
                << figure(series->summary.meanHitRate) << figure(series->growth);
        }
        rows.append(row);
    }
    return rows;
}
