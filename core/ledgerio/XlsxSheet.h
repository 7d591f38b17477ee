#pragma once

#include "SheetRows.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The first worksheet of an .xlsx workbook as rows of cell texts: shared and inline strings as their
// text, numbers as the workbook stores them (a date is its day number), booleans as TRUE or FALSE, a
// formula as the value the workbook last computed (never run here), a merged area's value in its first
// cell only.
struct XlsxRows {
    std::optional<SheetRows> rows;
    QString error; // in Chinese, when the workbook cannot be read
};

XlsxRows firstWorksheetRows(const QByteArray& workbook);

// Whether the bytes start like a zip container (an .xlsx workbook is one).
bool isZipContainer(const QByteArray& bytes);
