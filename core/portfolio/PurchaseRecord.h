#pragma once

#include "CalculatorTexts.h"

#include <QDate>
#include <QString>

#include <optional>

// One purchase as the calculator saves it. The numbers are what the blanks read as, kept to the 15
// significant digits they are written with.
struct PurchaseRecord {
    QDate date;
    QString code;
    QString name;
    double amount = 0;          // zongjine
    double subscriptionFee = 0; // shengoufei
    double redemptionFee = 0;   // shuhuifei
    double buyValue = 0;        // goujinzhi
    double sellValue = 0;       // shujinzhi
    double profit = 0;          // shouyi, saved as the seventh blank shows it

    // The record the calculator holds: code and name trimmed, the date from the date boxes. Returns nullopt
    // and sets *refusal to the message for the user when the code box is empty or the boxes give no date.
    static std::optional<PurchaseRecord> fromCalculator(const CalculatorTexts& texts, QString* refusal);
};

inline const QString PurchaseCodeMissing = QStringLiteral("请填写基金代码。");
