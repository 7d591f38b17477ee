#pragma once

#include "Database.h"
#include "Holdings.h"

#include <QHash>
#include <QList>
#include <QStringList>

// The columns of holdingsTable, in their order; the hidden ones last.
enum class HoldingsColumn {
    Code,
    Name,
    PurchaseDate,
    Amount,
    Shares,
    UnitValue,
    ValueDate,
    MarketValue,
    Profit,
    ProfitPercent,
    DaysHeld,
    YearlyRate,
    OneYearRank,
    ThreeMonthRank,
    CostHeld,
    CashReceived,
    RealisedProfit,
    UnrealisedProfit,
    BuyValue,
    Source,
    Note,
    Plan,    // hidden: the plan of a plan's purchase
    PlanDay, // hidden: that purchase's plan day, which skipping it names
};
// The columns of ledgerEventsTable, in their order.
enum class EventColumn {
    Date,
    Code,
    Name,
    Kind,
    Shares,
    UnitValue,
    PerShare,
    Amount,
    RealisedProfit,
    Note,
    Sale, // hidden: the sale's number, which deleting it names
};
// The columns of plansTable, in their order.
enum class PlanColumn {
    Id,
    Code,
    Name,
    Amount,
    Frequency,
    Day,
    Start,
    End,
    SubscriptionFee,
    RedemptionFee,
    PurchasesMade,
};

// Where a result grid (fillResultGrid) shows a column of these tables: after its serial column.
constexpr int gridColumn(HoldingsColumn column)
{
    return int(column) + 1;
}
constexpr int gridColumn(EventColumn column)
{
    return int(column) + 1;
}
constexpr int gridColumn(PlanColumn column)
{
    return int(column) + 1;
}

// The holdings view as the window's grid rows: one per lot, then one per fund bought several times, then
// the total. Amounts and rates are REAL (rates in percent), blanks are null, ranks are "place/count".
QueryResult holdingsTable(const HoldingsView& view);
// The sales, payouts and splits as the rows of the window's second grid, newest first.
QueryResult ledgerEventsTable(const HoldingsView& view);
// The regular-investment plans as the rows of the plans window, in the order of the records, each with
// the purchases it has made by the view's valuation.
QueryResult plansTable(const QList<PlanEntry>& plans, const HoldingsView& view);

// The rows of holdingsTable after the lots: a 小计 per fund bought several times and the 合计. They stay
// below the lots however the grid is sorted and carry no serial number.
inline int holdingsSumRowCount(const HoldingsView& view)
{
    return int(view.funds.size()) + 1;
}

// Both tables' texts as the window shows and exports them when it opens, before any sort or change of
// columns: the header, the lots with their serial numbers, the sums without one, the hidden columns left
// out. The command line writes these, so that a script reads what the window's export holds.
QList<QStringList> holdingsShownRows(const HoldingsView& view);
QList<QStringList> ledgerEventsShownRows(const HoldingsView& view);

// The columns of holdingsTable that show a gain or a loss.
inline constexpr HoldingsColumn HoldingsGainColumns[] = {HoldingsColumn::Profit, HoldingsColumn::ProfitPercent,
                                                         HoldingsColumn::YearlyRate, HoldingsColumn::RealisedProfit,
                                                         HoldingsColumn::UnrealisedProfit};
// The columns of holdingsTable a holder rarely reads, hidden when the window opens (its header's menu shows
// them): the cost of the shares held, the cash received, the realised and unrealised profit (the profit
// sums them) and the unit value bought at.
inline constexpr HoldingsColumn HoldingsRarelyReadColumns[] = {
    HoldingsColumn::CostHeld, HoldingsColumn::CashReceived, HoldingsColumn::RealisedProfit,
    HoldingsColumn::UnrealisedProfit, HoldingsColumn::BuyValue};
// The columns of holdingsTable never shown, from this one on: they name a plan purchase for the window.
inline constexpr HoldingsColumn FirstHiddenHoldingsColumn = HoldingsColumn::Plan;
// The columns of both tables shown with four decimals: the unit values, as they are published, and the
// payout or split per share of the second table, which has as many.
inline const QStringList HoldingsFourDecimalColumns{QStringLiteral("最新净值"), QStringLiteral("买入净值"),
                                                    QStringLiteral("单位净值"), QStringLiteral("每份")};
// The column of whole days, aligned right like the amounts.
inline const QString HoldingsDaysColumn = QStringLiteral("持有天数");

// How a plan's frequency reads, by PlanFrequency (1 to 3).
inline const QStringList PlanFrequencyNames{QStringLiteral("每周"), QStringLiteral("每两周"), QStringLiteral("每月")};
// How a plan's day reads: "5日" for a monthly plan, "星期五" for a weekly one; a weekday out of range as its
// number.
QString planDayText(PlanFrequency frequency, int day);
