/*
 * Copies a model into a SheetTable: each chosen column's header and shown decimals, then every
 * data row in shown order, each cell holding both its shown text and its stored value.
 */
#include "SheetExport.h"

#include "ResultModel.h"

SheetTable sheetTable(const ResultModel& model, const QString& title, const QList<int>& columns)
{
    SheetTable table;
    table.title = title;
    for (const int column : columns) {
        table.headers.append(model.text(0, column));
        table.decimals.append(model.shownDecimals(column));
    }
    table.rows.reserve(model.rowCount());
    // Row 0 is the header and gridRowCount counts it, so this loop covers exactly the data rows.
    for (int gridRow = 1; gridRow < model.gridRowCount(); ++gridRow) {
        QList<SheetCell> row;
        row.reserve(columns.size());
        for (const int column : columns)
            row.append({model.text(gridRow, column), model.storedValue(gridRow, column)});
        table.rows.append(std::move(row));
    }
    return table;
}
