#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The texts of the profit calculator's boxes. The formula reads
// amount × (1 − subscriptionFee %) ÷ buyValue × sellValue × (1 − redemptionFee %) − amountAgain = profit.
struct CalculatorTexts {
    QString amount;          // blank 1, Text1
    QString subscriptionFee; // blank 2, Text2
    QString buyValue;        // blank 3, Text3
    QString sellValue;       // blank 4, Text4
    QString redemptionFee;   // blank 5, Text5
    QString amountAgain;     // blank 6, Text6
    QString profit;          // blank 7, Text7
    QString code;            // Text8
    QString name;            // Text9
    QString year;            // Combo1
    QString month;           // Combo2
    QString day;             // Combo3
};

// The calculator after copying the purchase record `purchaseId` into it from the purchase grid's rows
// (each row its displayed texts, columns 0 to 10: serial, ID, date, code, name, amount, subscription fee,
// redemption fee, buy value, sell value, profit). The date boxes get plain numbers (3, not 03) and keep
// their texts when the row's date is not a date. nullopt when no row has that ID.
std::optional<CalculatorTexts> copyPurchaseIntoCalculator(const CalculatorTexts& current,
                                                          const QList<QStringList>& gridRows, qint64 purchaseId);
