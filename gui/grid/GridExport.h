#pragma once

#include "SheetExport.h"

#include <QDate>
#include <QString>

class Prompt;
class ResultGrid;

// Gives the grid the context-menu entries "导出到文件…" and, after it, "导出到 Excel 文件…": a save box
// proposes a .csv or .xlsx name made of the window's title and today's date, and the file receives the
// header and every row as shown, hidden columns left out (see csvBytes and writeXlsx). A failed write is
// reported through the prompt and leaves any earlier file as it was.
void addExportAction(ResultGrid* grid, Prompt& prompt);

// The grid as the Excel export writes it: the columns shown (hidden ones left out) and the rows in the
// order shown, each cell with the value the grid was filled with.
SheetTable shownSheet(const ResultGrid& grid, const QString& title);

// The proposed file name: "<title>_<yyyyMMdd>.<extension>", with every character a file name cannot hold
// on common systems (path separators, wildcards, quotes, control characters) turned into "_".
QString exportFileName(const QString& windowTitle, const QDate& date, const QString& extension);

inline const QString ExportActionText = QStringLiteral("导出到文件…");
inline const QString ExcelExportActionText = QStringLiteral("导出到 Excel 文件…");
