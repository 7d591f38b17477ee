#pragma once

#include <cmath>
#include <optional>

// Test tables write an absent figure as NaN.
inline double orNaN(const std::optional<double>& value)
{
    return value.value_or(std::nan(""));
}

// Whether a figure is the expected one to six decimals; NaN expects an absent figure.
inline bool sameFigure(double actual, double expected)
{
    return std::isnan(expected) ? std::isnan(actual) : std::abs(actual - expected) < 1e-6;
}
