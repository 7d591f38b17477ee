/*
 * Implements the calculator's formula. fromTexts reads the leading number of each blank.
 * calculateProfit checks the two amounts and the purchase value, then values the shares through
 * sharesBought and redemptionValue. profitText formats the result.
 */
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

double sharesBought(double amount, double subscriptionFee, double buyValue)
{
    const double afterSubscription = 1 - subscriptionFee / 100;
    return amount * afterSubscription / buyValue;
}

double redemptionValue(double shares, double unitValue, double redemptionFee)
{
    const double redeemed = shares * unitValue;
    return redeemed - redeemed * redemptionFee / 100;
}

ProfitOutcome calculateProfit(const ProfitInput& input)
{
    // Compared exactly as doubles, so "10000" and "10000.00" match but any differing digit
    // refuses.
    if (input.amountAgain != input.amount)
        return {false, 0, AmountsDiffer};
    if (input.buyValue == 0)
        return {false, 0, PurchaseValueZero};
    // Amount 10000, fee 1.5, buy 1.25, sell 1.5 and redemption 0.5 give 7880 shares, worth 11820.
    // Less 59.1 of fees that is 11760.9, a profit of 1760.9.
    const double shares = sharesBought(input.amount, input.subscriptionFee, input.buyValue);
    return {true, redemptionValue(shares, input.sellValue, input.redemptionFee) - input.amount, QString()};
}

QString profitText(double profit)
{
    // Rounding to two decimals can give "-0.00" for a tiny loss, which is shown as "0.00".
    const QString text = QString::number(profit, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}
