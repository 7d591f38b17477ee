#pragma once

#include "NetValueHistory.h"

#include <QDate>

#include <optional>

// The stretches of a history the chart window offers, each ending at the history's last day.
enum class ChartRange { OneMonth, ThreeMonths, SixMonths, OneYear, ThreeYears, All };

// Trading days in a year, for turning the spread of daily returns into a yearly one.
inline constexpr int TradingDaysPerYear = 250;

// Risk and return of a fund over a stretch of its history. The figures follow the accumulated value,
// which adds back what the fund paid out, so that a payout does not show as a loss; where a day of the
// stretch lacks one they follow the unit value. They are measured on trading days only: a closed day's
// published value is no step of the daily returns (the next trading day's return runs from the trading day
// before it), and the stretch starts and ends on trading days. Fractions, not percentages.
struct HistoryFigures {
    QDate from; // the day the stretch is measured from
    QDate to;
    // Growth from the first to the last day.
    double totalReturn = 0.0;
    // The yearly rate that compounds to totalReturn over the calendar days of the stretch; none for a stretch
    // within one day.
    std::optional<double> annualisedReturn;
    // Sample standard deviation of the daily returns times the square root of TradingDaysPerYear; needs at
    // least two daily returns.
    std::optional<double> annualisedVolatility;
    // The deepest fall from an earlier high, with the day of the high and of the low; 0 and no days when the
    // value never fell.
    double maximumDrawdown = 0.0;
    QDate drawdownPeak;
    QDate drawdownTrough;
    // Mean daily excess return over the risk-free rate, scaled to a year, over annualisedVolatility; none when
    // there is no volatility.
    std::optional<double> sharpeRatio;
};

// The index of the point a range is measured from: the last trading day on or before the day the range
// reaches back to (so that a month's return starts from the value a month ago), or the first point when
// the history is shorter. -1 for an empty history.
qsizetype rangeStart(const NetValueHistory& history, ChartRange range);

// The figures over the trading days of history[first..]; nullopt when fewer than two of them remain.
std::optional<HistoryFigures> computeFigures(const NetValueHistory& history, qsizetype first,
                                             double riskFreeRatePercent);
