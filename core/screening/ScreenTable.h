#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the screening windows show a screen's result in their grids, and so what their exports and
// `quillmere screen` write.
namespace ScreenTable {

// The serial column's header: the weighted screening's ranking counts places, every other list counts rows.
inline const QString RankingSerialHeader = QStringLiteral("名次");
inline const QString SerialHeader = QStringLiteral("序号");

// The column of the 4433 rule's result that its grid hides: the one-year rate once more, there only to
// order by. -1 when the result has none.
int rule4433HiddenColumn(const QueryResult& funds);

// The rows a grid shows once filled with the result, header first, as its export writes them: the serial
// column, then the result's columns (the hidden one left out), each value as the grid shows it.
QList<QStringList> weightedRankingRows(const QueryResult& ranking);
QList<QStringList> rule4433Rows(const QueryResult& funds);

} // namespace ScreenTable
