#pragma once

#include "Database.h"

#include <QString>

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

// The calculator after copying the purchase record `purchaseId` into it from the purchase list as
// PurchaseBook::rows() reads it. Numbers are copied as stored, in plain decimal text of at most 15
// significant digits (a unit value of 1.2345 stays 1.2345, whatever the grid shows), so recomputing and
// saving never rounds them. The date boxes get plain numbers (3, not 03) and keep their texts when the
// record's date is not a date. nullopt when no record has that ID.
std::optional<CalculatorTexts> copyPurchaseIntoCalculator(const CalculatorTexts& current, const QueryResult& records,
                                                          qint64 purchaseId);
