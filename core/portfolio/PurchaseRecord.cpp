/*
 * Turns the calculator's box texts into a PurchaseRecord for PurchaseBook, refusing when the code
 * is empty or the date boxes give no date. Each amount is read as a number and passed through
 * plain decimal text before it is stored.
 */
#include "PurchaseRecord.h"

#include "PurchaseDate.h"
#include "ValueText.h"

namespace {

// The number as the database receives it: plain decimal text of at most 15 significant digits.
double storedNumber(const QString& text)
{
    // The value goes to plainNumber's text and back, so the stored double is the one that text
    // spells.
    return plainNumber(leadingNumber(text)).toDouble();
}

} // namespace

std::optional<PurchaseRecord> PurchaseRecord::fromCalculator(const CalculatorTexts& texts, QString* refusal)
{
    PurchaseRecord record;
    record.code = texts.code.trimmed();
    // The code is checked before the date, so an empty code is the refusal even when the date is
    // wrong too.
    if (record.code.isEmpty()) {
        *refusal = PurchaseCodeMissing;
        return std::nullopt;
    }
    const std::optional<QDate> date = purchaseDate(texts.year, texts.month, texts.day, refusal);
    if (!date)
        return std::nullopt;
    record.date = *date;
    record.name = texts.name.trimmed();
    record.amount = storedNumber(texts.amount);
    record.subscriptionFee = storedNumber(texts.subscriptionFee);
    record.redemptionFee = storedNumber(texts.redemptionFee);
    record.buyValue = storedNumber(texts.buyValue);
    record.sellValue = storedNumber(texts.sellValue);
    record.profit = storedNumber(texts.profit);
    return record;
}
