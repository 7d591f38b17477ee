#include "HoldingsTable.h"

namespace {

QVariant optionalNumber(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalPercent(const std::optional<double>& fraction)
{
    return fraction ? QVariant(*fraction * 100) : QVariant();
}

QVariant rankText(const std::optional<CategoryRank>& rank)
{
    return rank ? QVariant(QStringLiteral("%1/%2").arg(rank->place).arg(rank->count)) : QVariant();
}

QVariant dateText(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

} // namespace

QueryResult holdingsTable(const HoldingsView& view)
{
    QueryResult table;
    table.columns = {QStringLiteral("基金代码"),   QStringLiteral("基金名称"),  QStringLiteral("购买日期"),
                     QStringLiteral("购买总金额"), QStringLiteral("份额"),      HoldingsUnitValueColumn,
                     QStringLiteral("净值日期"),   QStringLiteral("市值"),      QStringLiteral("收益"),
                     QStringLiteral("收益率(%)"),  QStringLiteral("持有天数"),  QStringLiteral("年化收益率(%)"),
                     QStringLiteral("一年排名"),   QStringLiteral("三个月排名")};
    for (const Holding& holding : view.purchases) {
        const QVariant valuedDate = holding.unitValue ? dateText(view.dataDate) : QVariant();
        table.rows.append(
            {holding.code, holding.name, dateText(holding.purchaseDate), holding.amount, optionalNumber(holding.shares),
             optionalNumber(holding.unitValue), valuedDate, optionalNumber(holding.marketValue),
             optionalNumber(holding.profit), optionalNumber(holding.profitPercent), qlonglong(holding.daysHeld),
             optionalPercent(holding.yearlyRate), rankText(holding.oneYearRank), rankText(holding.threeMonthRank)});
    }
    const auto sumRow = [](const HoldingsSum& sum, const QVariant& code, const QString& caption) {
        return QVariantList{code,
                            sum.name,
                            QStringLiteral("%1（%2笔）").arg(caption).arg(sum.purchaseCount),
                            sum.invested,
                            optionalNumber(sum.shares),
                            optionalNumber(sum.unitValue),
                            QVariant(),
                            sum.marketValue,
                            sum.profit,
                            optionalNumber(sum.profitPercent),
                            QVariant(),
                            optionalPercent(sum.yearlyRate),
                            QVariant(),
                            QVariant()};
    };
    for (const HoldingsSum& fund : view.funds)
        table.rows.append(sumRow(fund, fund.code, QStringLiteral("小计")));
    table.rows.append(sumRow(view.total, QVariant(), QStringLiteral("合计")));
    return table;
}
