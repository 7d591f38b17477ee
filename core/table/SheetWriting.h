#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A table's cells as an Excel workbook receives them: the shown text, and the value behind it (a grid's
// stored value), which decides the cell's type.
struct SheetCell {
    QString text;
    QVariant value;
};

struct SheetTable {
    QString title;
    QStringList headers;
    QList<int> decimals; // per column: the decimals its REAL values show with (2 when not given)
    QList<QList<SheetCell>> rows;
};

// The sheet name Excel accepts for the title: "[", "]", ":", "*", "?", "/", "\" and control characters
// become "_", apostrophes at either end and blanks are dropped, at most 31 characters; "导出" when
// nothing is left.
QString sheetName(const QString& title);

// Writes the table as an .xlsx workbook of one sheet named after the title: the header row bold, frozen
// and carrying an autofilter, columns as wide as their texts. REAL values are numbers shown with the
// column's decimals as the grid shows them, INTEGER values whole numbers, TEXT values of the stored date forms
// ("2015-01-09", "2015-01-09 17:05:09") dates, every other text a string (never a formula), a fund code
// included. The workbook is made in a temporary folder and then put in the path's place as writeWholeFile
// does, so a failure leaves an earlier file as it was. Returns the reason of a failure, an empty text on
// success.
QString writeXlsx(const SheetTable& table, const QString& path);
