#pragma once

#include <QDate>
#include <QString>

class Prompt;
class ResultGrid;

// Gives the grid the context-menu entry "导出到文件…": a save box proposes a .csv name made of the window's
// title and today's date, and the file receives the header and every row as shown (see csvBytes). A failed
// write is reported through the prompt and leaves any earlier file as it was.
void addExportAction(ResultGrid* grid, Prompt& prompt);

// The proposed file name: "<title>_<yyyyMMdd>.csv", with every character a file name cannot hold on
// common systems (path separators, wildcards, quotes, control characters) turned into "_".
QString exportFileName(const QString& windowTitle, const QDate& date);

inline const QString ExportActionText = QStringLiteral("导出到文件…");
