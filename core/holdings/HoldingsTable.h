#pragma once

#include "Database.h"
#include "Holdings.h"

#include <QHash>
#include <QList>
#include <QStringList>

// The holdings view as the window's grid rows: one per lot, then one per fund bought several times, then
// the total. Amounts and rates are REAL (rates in percent), blanks are null, ranks are "place/count".
QueryResult holdingsTable(const HoldingsView& view);
// The sales, payouts and splits as the rows of the window's second grid, newest first.
QueryResult ledgerEventsTable(const HoldingsView& view);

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

// The grid columns (after the serial column) of holdingsTable that show a gain or a loss: profit, profit %,
// yearly rate, realised and unrealised profit.
inline constexpr int HoldingsGainColumns[] = {9, 10, 12, 17, 18};
// The columns of holdingsTable a holder rarely reads, hidden when the window opens (its header's menu shows
// them): the cost of the shares held, the cash received, the realised and unrealised profit (the profit
// sums them) and the unit value bought at.
inline constexpr int HoldingsRarelyReadColumns[] = {15, 16, 17, 18, 19};
// The hidden columns of holdingsTable that name a plan purchase: the plan and its day.
inline constexpr int HoldingsPlanColumn = 22;
inline constexpr int HoldingsPlanDayColumn = 23;
// The column of the lots' notes, which also say why a rank is missing.
inline constexpr int HoldingsNoteColumn = 21;
// The columns of both tables shown with four decimals: the unit values, as they are published, and the
// payout or split per share of the second table, which has as many.
inline const QStringList HoldingsFourDecimalColumns{QStringLiteral("最新净值"), QStringLiteral("买入净值"),
                                                    QStringLiteral("单位净值"), QStringLiteral("每份")};
// The column of whole days, aligned right like the amounts.
inline const QString HoldingsDaysColumn = QStringLiteral("持有天数");
// The columns of ledgerEventsTable: the fund's code and name, the gain, and the hidden sale number.
inline constexpr int EventCodeColumn = 2;
inline constexpr int EventNameColumn = 3;
inline constexpr int EventGainColumn = 9;
inline constexpr int EventSaleColumn = 11;
