#pragma once

#include "FormulaWeights.h"

#include <array>

// A rate column of the fund summary: what the weighted rule weighs it by, what the grids call it, and,
// for a weighted period, how the short-history grid names it and picks the funds without a figure for it.
struct RateColumn {
    const char* column;
    // Null for a rate no formula weighs.
    double FormulaWeights::*weight;
    const char16_t* header;
    const char16_t* periodText;
    const char* missingClause;
};

// The summary's rates from the shortest period to the longest, this year's last. Every list of them (the
// weighted rule's columns, the rates a backtest restores for a past day, their grid headers) reads this
// table, so they cannot drift apart. The three-year figure is not always published, so a formula weighing
// three years lists the funds without a two-year figure.
inline constexpr std::array<RateColumn, 8> RateColumns{{
    {"zhourate", &FormulaWeights::zhourate, u"周增长率", u"一周", "and zhourate=0"},
    {"yuerate", &FormulaWeights::yuerate, u"月增长率", u"一个月", "and yuerate=0"},
    {"sanyuerate", &FormulaWeights::sanyuerate, u"三月增长率", u"三个月", "and sanyuerate=0"},
    {"liuyuerate", &FormulaWeights::liuyuerate, u"六月增长率", u"六个月", "and  liuyuerate=0"},
    {"yinianrate", &FormulaWeights::yinianrate, u"一年增长率", u"一年", "and yinianrate=0"},
    {"ernianrate", &FormulaWeights::ernianrate, u"两年增长率", u"两年", "and ernianrate=0"},
    {"sannianrate", &FormulaWeights::sannianrate, u"三年增长率", u"三年", "and ernianrate=0"},
    {"jinnianrate", nullptr, u"今年增长率", nullptr, nullptr},
}};
