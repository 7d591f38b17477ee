#include "HoldingsTable.h"

#include "TableText.h"

#include <algorithm>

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

QString kindText(LedgerEvent::Kind kind)
{
    switch (kind) {
    case LedgerEvent::Kind::Sale:
        return QStringLiteral("卖出");
    case LedgerEvent::Kind::CashPayout:
        return QStringLiteral("现金分红");
    case LedgerEvent::Kind::ReinvestedPayout:
        return QStringLiteral("红利再投资");
    case LedgerEvent::Kind::Split:
        return QStringLiteral("拆分");
    }
    return QString();
}

QVariant noteText(const Holding& holding)
{
    QStringList parts;
    if (!holding.note.isEmpty())
        parts.append(holding.note);
    if (!holding.unrankedReason.isEmpty())
        parts.append(holding.unrankedReason);
    return parts.isEmpty() ? QVariant() : QVariant(parts.join(QStringLiteral("；")));
}

QHash<QString, int> fourDecimals()
{
    QHash<QString, int> decimals;
    for (const QString& column : HoldingsFourDecimalColumns)
        decimals.insert(column, 4);
    return decimals;
}

// The rows with the grid columns given left out.
QList<QStringList> withoutColumns(QList<QStringList> rows, QList<int> hidden)
{
    std::sort(hidden.begin(), hidden.end(), std::greater<int>());
    for (QStringList& row : rows) {
        for (const int column : std::as_const(hidden))
            row.removeAt(column);
    }
    return rows;
}

} // namespace

QueryResult holdingsTable(const HoldingsView& view)
{
    QueryResult table;
    table.columns = {QStringLiteral("基金代码"),   QStringLiteral("基金名称"),   QStringLiteral("购买日期"),
                     QStringLiteral("购买总金额"), QStringLiteral("持有份额"),   QStringLiteral("最新净值"),
                     QStringLiteral("净值日期"),   QStringLiteral("市值"),       QStringLiteral("收益"),
                     QStringLiteral("收益率(%)"),  QStringLiteral("持有天数"),   QStringLiteral("年化收益率(%)"),
                     QStringLiteral("一年排名"),   QStringLiteral("三个月排名"), QStringLiteral("持有成本"),
                     QStringLiteral("现金分红"),   QStringLiteral("已实现收益"), QStringLiteral("未实现收益"),
                     QStringLiteral("买入净值"),   QStringLiteral("来源"),       QStringLiteral("备注"),
                     QStringLiteral("计划编号"),   QStringLiteral("计划日期")};
    for (const Holding& holding : view.purchases) {
        table.rows.append({holding.code,
                           holding.name,
                           dateText(holding.purchaseDate),
                           holding.amount,
                           optionalNumber(holding.shares),
                           optionalNumber(holding.unitValue),
                           holding.unitValue ? dateText(holding.valueDate) : QVariant(),
                           optionalNumber(holding.marketValue),
                           optionalNumber(holding.profit),
                           optionalNumber(holding.profitPercent),
                           qlonglong(holding.daysHeld),
                           optionalPercent(holding.yearlyRate),
                           rankText(holding.oneYearRank),
                           rankText(holding.threeMonthRank),
                           optionalNumber(holding.costHeld),
                           holding.isValued() ? QVariant(holding.cashReceived) : QVariant(),
                           holding.isValued() ? QVariant(holding.realisedProfit) : QVariant(),
                           optionalNumber(holding.unrealisedProfit),
                           optionalNumber(holding.buyValue),
                           holding.isPlanPurchase() ? QVariant(QStringLiteral("定投")) : QVariant(),
                           noteText(holding),
                           holding.planId ? QVariant(qlonglong(*holding.planId)) : QVariant(),
                           holding.isPlanPurchase() ? dateText(holding.planDay) : QVariant()});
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
                            QVariant(),
                            sum.costHeld,
                            sum.cashReceived,
                            sum.realisedProfit,
                            sum.unrealisedProfit,
                            QVariant(),
                            QVariant(),
                            QVariant(),
                            QVariant(),
                            QVariant()};
    };
    for (const HoldingsSum& fund : view.funds)
        table.rows.append(sumRow(fund, fund.code, QStringLiteral("小计")));
    table.rows.append(sumRow(view.total, QVariant(), QStringLiteral("合计")));
    return table;
}

QueryResult ledgerEventsTable(const HoldingsView& view)
{
    QueryResult table;
    table.columns = {QStringLiteral("日期"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
                     QStringLiteral("类型"), QStringLiteral("份额"),     QStringLiteral("单位净值"),
                     QStringLiteral("每份"), QStringLiteral("金额"),     QStringLiteral("已实现收益"),
                     QStringLiteral("备注"), QStringLiteral("卖出编号")};
    for (const LedgerEvent& event : view.events) {
        const bool sale = event.kind == LedgerEvent::Kind::Sale;
        QString note = event.problem;
        if (sale && !event.shares && note.isEmpty())
            note = QStringLiteral("全部");
        table.rows.append({dateText(event.date), event.code, event.name, kindText(event.kind),
                           optionalNumber(event.shares), optionalNumber(event.unitValue),
                           optionalNumber(event.perShare), optionalNumber(event.amount),
                           optionalNumber(event.realisedProfit), note.isEmpty() ? QVariant() : QVariant(note),
                           sale ? QVariant(qlonglong(event.saleId)) : QVariant()});
    }
    return table;
}

QList<QStringList> holdingsShownRows(const HoldingsView& view)
{
    QList<QStringList> rows = shownTable(holdingsTable(view), fourDecimals());
    for (qsizetype row = rows.size() - holdingsSumRowCount(view); row < rows.size(); ++row)
        rows[row][0].clear();
    QList<int> hidden(std::begin(HoldingsRarelyReadColumns), std::end(HoldingsRarelyReadColumns));
    hidden << HoldingsPlanColumn << HoldingsPlanDayColumn;
    return withoutColumns(rows, hidden);
}

QList<QStringList> ledgerEventsShownRows(const HoldingsView& view)
{
    return withoutColumns(shownTable(ledgerEventsTable(view), fourDecimals()), {EventSaleColumn});
}
