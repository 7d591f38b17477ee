/*
 * Turns a HoldingsView and the plans into tables of display values: each row is filled through
 * TableRow, indexed by a column enum, under headers kept in step with that enum by static_asserts.
 * holdingsTable puts the lots first, then the per-fund subtotals, then the total;
 * ledgerEventsTable and plansTable do the same for events and plans. The shown-rows functions turn
 * those tables into text through shownTable, with four decimals for the listed columns. They then
 * drop the rarely read and hidden columns, as the window's export does.
 */
#include "HoldingsTable.h"

#include "TableText.h"

#include <algorithm>
#include <iterator>

namespace {

// nullopt becomes a null QVariant, so the cell stays blank rather than showing 0.
QVariant optionalNumber(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalPercent(const std::optional<double>& fraction)
{
    // Fractions are shown as percent, so 0.1 becomes 10.
    return fraction ? QVariant(*fraction * 100) : QVariant();
}

QVariant rankText(const std::optional<CategoryRank>& rank)
{
    // Written as place over count, so place 3 among 120 funds reads 3/120.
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
    // Reached only for a value outside the four kinds, giving a blank type cell.
    return QString();
}

QVariant noteText(const Holding& holding)
{
    QStringList parts;
    if (!holding.note.isEmpty())
        parts.append(holding.note);
    if (!holding.unrankedReason.isEmpty())
        parts.append(holding.unrankedReason);
    // The lot's note and its unranked reason share one cell, joined with a full-width semicolon.
    return parts.isEmpty() ? QVariant() : QVariant(parts.join(QStringLiteral("；")));
}

// Maps each header in HoldingsFourDecimalColumns to 4 for shownTable; other columns keep
// shownTable's own decimals.
QHash<QString, int> fourDecimals()
{
    QHash<QString, int> decimals;
    for (const QString& column : HoldingsFourDecimalColumns)
        decimals.insert(column, 4);
    return decimals;
}

// A row of a table whose columns are the enum's, each cell set by its column; unset cells are null.
template <typename Column, int Count>
class TableRow
{
public:
    // The enum's value is the cell's index, so cells may be set in any order.
    void set(Column column, const QVariant& value) { m_cells[int(column)] = value; }
    QVariantList cells() const { return m_cells; }

private:
    // Starts with Count null cells, so any column left unset comes out blank.
    QVariantList m_cells = QVariantList(Count);
};

// The tables' headers in the order of their columns.
const char* const HoldingsHeaders[] = {
    "基金代码",   "基金名称",   "购买日期", "购买总金额",    "持有份额", "最新净值",   "净值日期", "市值",
    "收益",       "收益率(%)",  "持有天数", "年化收益率(%)", "一年排名", "三个月排名", "持有成本", "现金分红",
    "已实现收益", "未实现收益", "买入净值", "来源",          "备注",     "计划编号",   "计划日期"};
// The count follows the last enum value, and the static_assert below stops the header array from
// drifting from the enum.
constexpr int HoldingsColumnCount = int(HoldingsColumn::PlanDay) + 1;
static_assert(std::size(HoldingsHeaders) == HoldingsColumnCount);
using HoldingsRow = TableRow<HoldingsColumn, HoldingsColumnCount>;

const char* const EventHeaders[] = {"日期", "基金代码", "基金名称",   "类型", "份额",    "单位净值",
                                    "每份", "金额",     "已实现收益", "备注", "卖出编号"};
constexpr int EventColumnCount = int(EventColumn::Sale) + 1;
static_assert(std::size(EventHeaders) == EventColumnCount);
using EventRow = TableRow<EventColumn, EventColumnCount>;

const char* const PlanHeaders[] = {"编号",     "基金代码", "基金名称", "每期金额", "周期",    "定投日",
                                   "开始日期", "结束日期", "申购费率", "赎回费率", "已买期数"};
constexpr int PlanColumnCount = int(PlanColumn::PurchasesMade) + 1;
static_assert(std::size(PlanHeaders) == PlanColumnCount);
using PlanRow = TableRow<PlanColumn, PlanColumnCount>;

template <std::size_t Count>
QStringList headers(const char* const (&texts)[Count])
{
    QStringList columns;
    columns.reserve(Count);
    for (const char* text : texts)
        columns.append(QString::fromUtf8(text));
    return columns;
}

QVariantList lotRow(const Holding& holding)
{
    HoldingsRow row;
    row.set(HoldingsColumn::Code, holding.code);
    row.set(HoldingsColumn::Name, holding.name);
    row.set(HoldingsColumn::PurchaseDate, dateText(holding.purchaseDate));
    row.set(HoldingsColumn::Amount, holding.amount);
    row.set(HoldingsColumn::Shares, optionalNumber(holding.shares));
    row.set(HoldingsColumn::UnitValue, optionalNumber(holding.unitValue));
    // The value date is shown only next to a unit value, so a date without a value never appears
    // alone.
    row.set(HoldingsColumn::ValueDate, holding.unitValue ? dateText(holding.valueDate) : QVariant());
    row.set(HoldingsColumn::MarketValue, optionalNumber(holding.marketValue));
    row.set(HoldingsColumn::Profit, optionalNumber(holding.profit));
    row.set(HoldingsColumn::ProfitPercent, optionalNumber(holding.profitPercent));
    row.set(HoldingsColumn::DaysHeld, qlonglong(holding.daysHeld));
    row.set(HoldingsColumn::YearlyRate, optionalPercent(holding.yearlyRate));
    row.set(HoldingsColumn::OneYearRank, rankText(holding.oneYearRank));
    row.set(HoldingsColumn::ThreeMonthRank, rankText(holding.threeMonthRank));
    row.set(HoldingsColumn::CostHeld, optionalNumber(holding.costHeld));
    // cashReceived and realisedProfit are plain doubles that default to 0, so they are set only
    // for valued lots; an unvalued lot shows blanks instead of a misleading 0.
    if (holding.isValued()) {
        row.set(HoldingsColumn::CashReceived, holding.cashReceived);
        row.set(HoldingsColumn::RealisedProfit, holding.realisedProfit);
    }
    row.set(HoldingsColumn::UnrealisedProfit, optionalNumber(holding.unrealisedProfit));
    row.set(HoldingsColumn::BuyValue, optionalNumber(holding.buyValue));
    row.set(HoldingsColumn::Note, noteText(holding));
    // The plan's source, id and day fill only for a plan purchase; a purchase record leaves them
    // blank.
    if (holding.isPlanPurchase()) {
        row.set(HoldingsColumn::Source, QStringLiteral("定投"));
        row.set(HoldingsColumn::Plan, qlonglong(*holding.planId));
        row.set(HoldingsColumn::PlanDay, dateText(holding.planDay));
    }
    return row.cells();
}

// A 小计 or the 合计: the sums' columns filled, the lot's own ones (dates, days, ranks, notes) blank.
QVariantList sumRow(const HoldingsSum& sum, const QVariant& code, const QString& caption)
{
    HoldingsRow row;
    row.set(HoldingsColumn::Code, code);
    row.set(HoldingsColumn::Name, sum.name);
    // The date column carries the caption and lot count instead, for example three lots give
    // 小计（3笔）.
    row.set(HoldingsColumn::PurchaseDate, QStringLiteral("%1（%2笔）").arg(caption).arg(sum.purchaseCount));
    row.set(HoldingsColumn::Amount, sum.invested);
    row.set(HoldingsColumn::Shares, optionalNumber(sum.shares));
    row.set(HoldingsColumn::UnitValue, optionalNumber(sum.unitValue));
    row.set(HoldingsColumn::MarketValue, sum.marketValue);
    row.set(HoldingsColumn::Profit, sum.profit);
    row.set(HoldingsColumn::ProfitPercent, optionalNumber(sum.profitPercent));
    row.set(HoldingsColumn::YearlyRate, optionalPercent(sum.yearlyRate));
    row.set(HoldingsColumn::CostHeld, sum.costHeld);
    row.set(HoldingsColumn::CashReceived, sum.cashReceived);
    row.set(HoldingsColumn::RealisedProfit, sum.realisedProfit);
    row.set(HoldingsColumn::UnrealisedProfit, sum.unrealisedProfit);
    return row.cells();
}

QVariantList eventRow(const LedgerEvent& event)
{
    const bool sale = event.kind == LedgerEvent::Kind::Sale;
    QString note = event.problem;
    // A sale recorded without a share count and with no problem is labelled 全部; a problem always
    // takes the note's place.
    if (sale && !event.shares && note.isEmpty())
        note = QStringLiteral("全部");
    EventRow row;
    row.set(EventColumn::Date, dateText(event.date));
    row.set(EventColumn::Code, event.code);
    row.set(EventColumn::Name, event.name);
    row.set(EventColumn::Kind, kindText(event.kind));
    row.set(EventColumn::Shares, optionalNumber(event.shares));
    row.set(EventColumn::UnitValue, optionalNumber(event.unitValue));
    row.set(EventColumn::PerShare, optionalNumber(event.perShare));
    row.set(EventColumn::Amount, optionalNumber(event.amount));
    row.set(EventColumn::RealisedProfit, optionalNumber(event.realisedProfit));
    if (!note.isEmpty())
        row.set(EventColumn::Note, note);
    // Only sales carry an id, so payouts and splits leave that column blank.
    if (sale)
        row.set(EventColumn::Sale, qlonglong(event.saleId));
    return row.cells();
}

QVariantList planRow(const PlanEntry& plan, int purchasesMade)
{
    PlanRow row;
    row.set(PlanColumn::Id, qlonglong(plan.id));
    row.set(PlanColumn::Code, plan.code);
    row.set(PlanColumn::Name, plan.name);
    row.set(PlanColumn::Amount, plan.amount);
    // The frequency enum counts from 1 while the name list counts from 0; value() yields an empty
    // string for an index outside the list.
    row.set(PlanColumn::Frequency, PlanFrequencyNames.value(int(plan.frequency) - 1));
    row.set(PlanColumn::Day, planDayText(plan.frequency, plan.day));
    row.set(PlanColumn::Start, plan.start.toString(Qt::ISODate));
    // A plan without an end date leaves that cell blank.
    if (plan.end.isValid())
        row.set(PlanColumn::End, plan.end.toString(Qt::ISODate));
    row.set(PlanColumn::SubscriptionFee, plan.subscriptionFee);
    row.set(PlanColumn::RedemptionFee, plan.redemptionFee);
    row.set(PlanColumn::PurchasesMade, qlonglong(purchasesMade));
    return row.cells();
}

// The rows with the grid columns given left out.
QList<QStringList> withoutColumns(QList<QStringList> rows, QList<int> hidden)
{
    // Removing the highest index first keeps the lower indexes valid; with hidden columns 2 and 5,
    // column 5 goes before 2, so 2 still names the same cell.
    std::sort(hidden.begin(), hidden.end(), std::greater<int>());
    for (QStringList& row : rows) {
        for (const int column : std::as_const(hidden))
            row.removeAt(column);
    }
    return rows;
}

} // namespace

QString planDayText(PlanFrequency frequency, int day)
{
    // For weekly frequencies, day 1 to 7 maps to Monday through Sunday; any other number is shown
    // as it is.
    static const QStringList weekdays{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                                      QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                                      QStringLiteral("星期日")};
    if (frequency == PlanFrequency::Monthly)
        return QStringLiteral("%1日").arg(day);
    return weekdays.value(day - 1, QString::number(day));
}

QueryResult holdingsTable(const HoldingsView& view)
{
    QueryResult table;
    table.columns = headers(HoldingsHeaders);
    for (const Holding& holding : view.purchases)
        table.rows.append(lotRow(holding));
    for (const HoldingsSum& fund : view.funds)
        table.rows.append(sumRow(fund, fund.code, QStringLiteral("小计")));
    // The total gets a null code, so only subtotals name a fund in that column.
    table.rows.append(sumRow(view.total, QVariant(), QStringLiteral("合计")));
    return table;
}

QueryResult ledgerEventsTable(const HoldingsView& view)
{
    QueryResult table;
    table.columns = headers(EventHeaders);
    for (const LedgerEvent& event : view.events)
        table.rows.append(eventRow(event));
    return table;
}

QueryResult plansTable(const QList<PlanEntry>& plans, const HoldingsView& view)
{
    QHash<qint64, int> purchasesMade;
    for (const Holding& lot : view.purchases) {
        // Only plan lots with shares count as made; the plan row that has no history and no shares
        // is left out.
        if (lot.planId && lot.shares)
            ++purchasesMade[*lot.planId];
    }
    QueryResult table;
    table.columns = headers(PlanHeaders);
    for (const PlanEntry& plan : plans)
        table.rows.append(planRow(plan, purchasesMade.value(plan.id)));
    return table;
}

QList<QStringList> holdingsShownRows(const HoldingsView& view)
{
    QList<QStringList> rows = shownTable(holdingsTable(view), fourDecimals());
    // holdingsSumRowCount gives how many rows from the end are sums, where holdingsTable put the
    // subtotals and the total; the first cell of each of those rows is cleared.
    for (qsizetype row = rows.size() - holdingsSumRowCount(view); row < rows.size(); ++row)
        rows[row][0].clear();
    QList<int> hidden;
    for (const HoldingsColumn column : HoldingsRarelyReadColumns)
        hidden.append(gridColumn(column));
    // Every grid column from FirstHiddenHoldingsColumn up to HoldingsColumnCount is hidden too, in
    // addition to the rarely read ones.
    for (int column = gridColumn(FirstHiddenHoldingsColumn); column <= HoldingsColumnCount; ++column)
        hidden.append(column);
    return withoutColumns(rows, hidden);
}

QList<QStringList> ledgerEventsShownRows(const HoldingsView& view)
{
    // The events export drops the sale-id column.
    return withoutColumns(shownTable(ledgerEventsTable(view), fourDecimals()), {gridColumn(EventColumn::Sale)});
}
