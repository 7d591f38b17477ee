/*
 * Turns one stored purchase record into the profit calculator's box texts. It scans the rows for
 * the matching ID and formats each column through boxText.
 */
#include "CalculatorTexts.h"

#include "ValueText.h"

namespace {

// A stored value as a calculator box shows it: numbers in plain decimal, texts trimmed, null empty.
QString boxText(const QVariant& value)
{
    // Only a stored double goes through plainNumber. Integers and texts fall through to toString,
    // and a null value gives an empty text.
    if (value.typeId() == QMetaType::Double)
        return plainNumber(value.toDouble());
    return value.toString().trimmed();
}

} // namespace

std::optional<CalculatorTexts> copyPurchaseIntoCalculator(const CalculatorTexts& current, const QueryResult& records,
                                                          qint64 purchaseId)
{
    for (int row = 0; row < records.rowCount(); ++row) {
        const QVariant id = records.value(row, QStringLiteral("ID"));
        // A null ID is skipped even when purchaseId is 0, because toLongLong would read null as 0.
        if (id.isNull() || id.toLongLong() != purchaseId)
            continue;
        const auto field = [&](const char* column) { return boxText(records.value(row, QString::fromUtf8(column))); };
        // Starting from current keeps the boxes the record does not fill, such as the date boxes
        // when its date does not parse.
        CalculatorTexts texts = current;
        texts.amount = field("购买总金额");
        // calculateProfit refuses unless the sixth blank repeats the amount, so both get the same
        // text.
        texts.amountAgain = texts.amount;
        texts.subscriptionFee = field("申购费率");
        texts.buyValue = field("购买日累计净值");
        texts.sellValue = field("赎回日累计净值");
        texts.redemptionFee = field("赎回费率");
        texts.profit = field("收益额");
        texts.code = field("基金代码");
        texts.name = field("基金名称");
        const QDateTime purchased = parseRecordDateTime(field("购买日期"));
        if (purchased.isValid()) {
            texts.year = QString::number(purchased.date().year());
            texts.month = QString::number(purchased.date().month());
            texts.day = QString::number(purchased.date().day());
        }
        return texts;
    }
    return std::nullopt;
}
