#pragma once

#include <QString>

// The table a screen reads: the fund summary, or the backtest's figures as they stood on a past day
// (a temporary table of the summary's shape, built by AsOfTable). Only these names ever reach the SQL.
enum class ScreenedTable { Summary, AsOf };

inline QString screenedTableName(ScreenedTable table)
{
    return table == ScreenedTable::AsOf ? QStringLiteral("huicenb") : QStringLiteral("newguizongb");
}
