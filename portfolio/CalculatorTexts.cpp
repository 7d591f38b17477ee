#include "CalculatorTexts.h"

#include "ValueText.h"

std::optional<CalculatorTexts> copyPurchaseIntoCalculator(const CalculatorTexts& current,
                                                          const QList<QStringList>& gridRows, qint64 purchaseId)
{
    const QString id = QString::number(purchaseId);
    for (const QStringList& row : gridRows) {
        if (row.size() < 11 || row.at(1).trimmed() != id)
            continue;
        CalculatorTexts texts = current;
        texts.amount = row.at(5).trimmed();
        texts.amountAgain = row.at(5).trimmed();
        texts.subscriptionFee = row.at(6).trimmed();
        texts.buyValue = row.at(8).trimmed();
        texts.sellValue = row.at(9).trimmed();
        texts.redemptionFee = row.at(7).trimmed();
        texts.profit = row.at(10).trimmed();
        texts.code = row.at(3).trimmed();
        texts.name = row.at(4).trimmed();
        const QDateTime purchased = parseRecordDateTime(row.at(2));
        if (purchased.isValid()) {
            texts.year = QString::number(purchased.date().year());
            texts.month = QString::number(purchased.date().month());
            texts.day = QString::number(purchased.date().day());
        }
        return texts;
    }
    return std::nullopt;
}
