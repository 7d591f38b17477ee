#include "ProfitCalculator.h"

#include "ValueText.h"

ProfitInput ProfitInput::fromTexts(const CalculatorTexts& texts)
{
    ProfitInput input;
    input.amount = leadingNumber(texts.amount);
    input.subscriptionFee = leadingNumber(texts.subscriptionFee);
    input.buyValue = leadingNumber(texts.buyValue);
    input.sellValue = leadingNumber(texts.sellValue);
    input.redemptionFee = leadingNumber(texts.redemptionFee);
    input.amountAgain = leadingNumber(texts.amountAgain);
    return input;
}

ProfitOutcome calculateProfit(const ProfitInput& input)
{
    if (input.amountAgain != input.amount)
        return {false, 0, AmountsDiffer};
    if (input.buyValue == 0)
        return {false, 0, PurchaseValueZero};
    const double afterSubscription = 1 - input.subscriptionFee / 100;
    const double redeemed = input.amount * afterSubscription / input.buyValue * input.sellValue;
    const double afterRedemption = redeemed - redeemed * input.redemptionFee / 100;
    return {true, afterRedemption - input.amount, QString()};
}
