/*
 * Turns a chart range into a starting index and computes risk and return figures from that index
 * to the end. `rangeStart()` finds the start day with `rangeReach()` and a binary search, then
 * steps back to a trading day. `computeFigures()` keeps only trading days from that index on and
 * derives return, annualised return, drawdown, volatility and the Sharpe ratio from them. Both
 * rely on the history being ordered by strictly rising dates.
 */
#include "HistoryFigures.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

QDate rangeReach(const QDate& last, ChartRange range)
{
    switch (range) {
    case ChartRange::OneMonth:
        // Qt clamps to the month's end, so reaching back one month from a 31st into a 30-day month
        // gives its 30th.
        return last.addMonths(-1);
    case ChartRange::ThreeMonths:
        return last.addMonths(-3);
    case ChartRange::SixMonths:
        return last.addMonths(-6);
    case ChartRange::OneYear:
        return last.addYears(-1);
    case ChartRange::ThreeYears:
        return last.addYears(-3);
    case ChartRange::All:
        break;
    }
    // `All` gives an invalid date, which makes `rangeStart()` return 0.
    return {};
}

} // namespace

qsizetype rangeStart(const NetValueHistory& history, ChartRange range)
{
    if (history.isEmpty())
        return -1;
    const QDate reach = rangeReach(history.constLast().date, range);
    if (!reach.isValid())
        return 0;
    // Binary search for the first point after the reach day, relying on ascending dates. With
    // points on days 1, 2 and 5 and a reach of day 3, `after` is day 5.
    const auto after = std::upper_bound(history.cbegin(), history.cend(), reach,
                                        [](const QDate& day, const NetValuePoint& point) { return day < point.date; });
    // Every point lies after the reach day, so the history is shorter than the range and starts at
    // its first point.
    if (after == history.cbegin())
        return 0;
    // A closed day's value is not where a trading day's growth starts from: the trading day before it is.
    const auto trading = std::find_if(std::make_reverse_iterator(after), history.crend(),
                                      [](const NetValuePoint& point) { return point.tradingDay; });
    // With no trading day on or before the reach, this falls back to the last point before it even
    // if that day was closed. `base() - 1` turns the reverse iterator back into its element.
    return (trading == history.crend() ? after - 1 : trading.base() - 1) - history.cbegin();
}

std::optional<HistoryFigures> computeFigures(const NetValueHistory& history, qsizetype first,
                                             double riskFreeRatePercent)
{
    if (first < 0 || first >= history.size())
        return std::nullopt;
    NetValueHistory span;
    // The remaining size is only an upper bound, since closed days are dropped.
    span.reserve(history.size() - first);
    std::copy_if(history.cbegin() + first, history.cend(), std::back_inserter(span),
                 [](const NetValuePoint& point) { return point.tradingDay; });
    if (span.size() < 2)
        return std::nullopt;
    // A single missing accumulated value switches the whole span to unit values, so the two series
    // are never mixed.
    const bool accumulated = std::all_of(span.cbegin(), span.cend(),
                                         [](const NetValuePoint& point) { return point.accumulatedValue.has_value(); });
    const auto value = [accumulated](const NetValuePoint& point) {
        return accumulated ? *point.accumulatedValue : point.unitValue;
    };

    HistoryFigures figures;
    figures.from = span.constFirst().date;
    figures.to = span.constLast().date;
    // For example, going from 1.00 to 1.25 gives 0.25.
    figures.totalReturn = value(span.constLast()) / value(span.constFirst()) - 1.0;
    const qint64 days = figures.from.daysTo(figures.to);
    if (days > 0)
        figures.annualisedReturn = std::pow(1.0 + figures.totalReturn, 365.0 / double(days)) - 1.0;

    double peak = value(span.constFirst());
    QDate peakDate = span.constFirst().date;
    std::vector<double> dailyReturns;
    dailyReturns.reserve(size_t(span.size()));
    for (qsizetype i = 1; i < span.size(); ++i) {
        const double today = value(span.at(i));
        dailyReturns.push_back(today / value(span.at(i - 1)) - 1.0);
        if (today > peak) {
            peak = today;
            peakDate = span.at(i).date;
        } else if (1.0 - today / peak > figures.maximumDrawdown) {
            figures.maximumDrawdown = 1.0 - today / peak;
            figures.drawdownPeak = peakDate;
            figures.drawdownTrough = span.at(i).date;
        }
    }

    // The sample deviation divides by count − 1, so it needs at least two returns.
    if (dailyReturns.size() >= 2) {
        const double count = double(dailyReturns.size());
        const double mean = std::accumulate(dailyReturns.cbegin(), dailyReturns.cend(), 0.0) / count;
        double squares = 0.0;
        for (const double dailyReturn : dailyReturns)
            squares += (dailyReturn - mean) * (dailyReturn - mean);
        const double dailyDeviation = std::sqrt(squares / (count - 1.0));
        // A daily deviation of 0.01 gives 0.01 × √250 ≈ 0.158.
        figures.annualisedVolatility = dailyDeviation * std::sqrt(double(TradingDaysPerYear));
        // A steady series leaves only rounding noise, which must not become a huge ratio.
        if (dailyDeviation > 1e-12) {
            // A rate of 2.5 percent gives 0.025 / 250 = 0.0001 per day.
            const double dailyRiskFree = riskFreeRatePercent / 100.0 / double(TradingDaysPerYear);
            figures.sharpeRatio = (mean - dailyRiskFree) / dailyDeviation * std::sqrt(double(TradingDaysPerYear));
        }
    }
    return figures;
}
