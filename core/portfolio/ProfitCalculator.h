#pragma once

#include "CalculatorTexts.h"

#include <QString>

// The net profit of a purchase: what the shares bought with `amount` (less the subscription fee) are
// worth at the redemption-day value, less the redemption fee, less the amount paid. Fees are percentages.
struct ProfitInput {
    double amount = 0;          // A, blank 1
    double subscriptionFee = 0; // s, blank 2
    double buyValue = 0;        // P, blank 3
    double sellValue = 0;       // R, blank 4
    double redemptionFee = 0;   // h, blank 5
    double amountAgain = 0;     // A6, blank 6: must repeat A

    // The blanks read as numbers: a text reads as its leading number, 0 when it does not start with one.
    static ProfitInput fromTexts(const CalculatorTexts& texts);
};

struct ProfitOutcome {
    bool computed = false;
    double profit = 0;
    // The refusal shown to the user when not computed.
    QString refusal;
};

// The fee rule of the calculator, shared by everything that values a purchase. Fees are percentages.
// The shares that `amount` buys at the unit value after the subscription fee; buyValue must not be 0.
double sharesBought(double amount, double subscriptionFee, double buyValue);
// What the shares fetch at the unit value after the redemption fee.
double redemptionValue(double shares, double unitValue, double redemptionFee);

// Refuses when the sixth blank does not repeat the amount, or when the purchase-day value is 0.
ProfitOutcome calculateProfit(const ProfitInput& input);

// The profit as the calculator shows and stores it: in yuan and fen, two decimals, no thousands separators;
// an amount that rounds to nothing is "0.00", never "-0.00".
QString profitText(double profit);

inline const QString AmountsDiffer = QStringLiteral("第一和第六个空填购买总金额,必须相同!");
inline const QString PurchaseValueZero = QStringLiteral("第三个空填购买日净值,不能为０!");
