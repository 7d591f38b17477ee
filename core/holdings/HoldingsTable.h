#pragma once

#include "Database.h"
#include "Holdings.h"

// The holdings view as the window's grid rows: one per lot, then one per fund bought several times, then
// the total. Amounts and rates are REAL (rates in percent), blanks are null, ranks are "place/count".
QueryResult holdingsTable(const HoldingsView& view);
// The sales, payouts and splits as the rows of the window's second grid, newest first.
QueryResult ledgerEventsTable(const HoldingsView& view);

// The grid columns (after the serial column) of holdingsTable that show a gain or a loss: profit, profit %,
// yearly rate, realised and unrealised profit.
inline constexpr int HoldingsGainColumns[] = {9, 10, 12, 17, 18};
// The hidden columns of holdingsTable that name a plan purchase: the plan and its day.
inline constexpr int HoldingsPlanColumn = 22;
inline constexpr int HoldingsPlanDayColumn = 23;
// The columns of both tables with unit values, shown with the four decimals they are published with.
inline const QStringList HoldingsUnitValueColumns{QStringLiteral("最新净值"), QStringLiteral("买入净值"),
                                                  QStringLiteral("单位净值")};
// The columns of ledgerEventsTable: the fund's code and name, the gain, and the hidden sale number.
inline constexpr int EventCodeColumn = 2;
inline constexpr int EventNameColumn = 3;
inline constexpr int EventGainColumn = 9;
inline constexpr int EventSaleColumn = 11;
