#pragma once

// The nine weights of a weighted-screening formula, one per column of the fund summary that the
// score multiplies. A period the user did not tick has the weight 0.
struct FormulaWeights {
    double sannianrate = 0.0; // three years
    double zhourate = 0.0;    // one week
    double yuerate = 0.0;     // one month
    double sanyuerate = 0.0;  // three months
    double liuyuerate = 0.0;  // six months
    double yinianrate = 0.0;  // one year
    double ernianrate = 0.0;  // two years
    double xiapu = 0.0;       // Sharpe ratio
    double fongxian = 0.0;    // risk figure

    bool operator==(const FormulaWeights&) const = default;
};
