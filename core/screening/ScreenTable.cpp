/*
 * Turns a screen's query result into the grid's text rows, renaming the serial header and, for the
 * 4433 rule, dropping the ordering-only one-year column.
 */
#include "ScreenTable.h"

#include "TableText.h"

namespace ScreenTable {

namespace {

QList<QStringList> shownRows(const QueryResult& result, const QString& serialHeader, int hiddenColumn)
{
    QList<QStringList> rows = shownTable(result);
    rows.first().first() = serialHeader;
    if (hiddenColumn >= 0) {
        // Behind the serial column.
        for (QStringList& row : rows)
            row.removeAt(hiddenColumn + 1);
    }
    return rows;
}

} // namespace

int rule4433HiddenColumn(const QueryResult& funds)
{
    // lastIndexOf picks the trailing copy of yinianrate, which is there for ordering, and leaves
    // any earlier shown one in place.
    return int(funds.columns.lastIndexOf(QStringLiteral("yinianrate")));
}

QList<QStringList> weightedRankingRows(const QueryResult& ranking)
{
    return shownRows(ranking, RankingSerialHeader, -1);
}

QList<QStringList> rule4433Rows(const QueryResult& funds)
{
    return shownRows(funds, SerialHeader, rule4433HiddenColumn(funds));
}

} // namespace ScreenTable
