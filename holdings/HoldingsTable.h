#pragma once

#include "Database.h"
#include "Holdings.h"

// The holdings view as the window's grid rows: one per purchase, then one per fund bought several times,
// then the total. Amounts and rates are REAL (rates in percent), blanks are null, ranks are "place/count".
QueryResult holdingsTable(const HoldingsView& view);

// The grid columns (after the serial column) of holdingsTable that show a gain or a loss: profit,
// profit % and yearly rate.
inline constexpr int HoldingsGainColumns[] = {9, 10, 12};
// The column of holdingsTable with the latest unit value, shown with the four decimals it is published with.
inline const QString HoldingsUnitValueColumn = QStringLiteral("最新净值");
