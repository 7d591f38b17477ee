#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QueryResult;

// Rows of cell texts written out for other programs.

// A value of a query result as a result grid shows it: a REAL with `decimals` decimals (two as "##0.00"),
// an INTEGER as its digits, a text as it is, a null as an empty cell.
QString shownCellText(const QVariant& value, int decimals = 2);

// The result as a result grid shows it once filled, before any sort: the header "序号" and the result's
// column names, then per row its serial number (1, 2, ...) and its values as shownCellText gives them,
// the REAL values of a column named in `decimals` with that many decimals. The command line writes what
// the windows export through this.
QList<QStringList> shownTable(const QueryResult& result, const QHash<QString, int>& decimals = {});

// The cell as a spreadsheet program must read it: a text that begins with "=", "+", "-", "@", a tab or a
// carriage return would be run as a formula (a fund name from a downloaded page could carry a link or a
// command), so it gets a leading apostrophe, which shows it as text. A number as the grid shows it
// ("-3.45", "12") stays as it is.
QString spreadsheetSafeText(const QString& text);

// Comma-separated values as RFC 4180 writes them: a field holding a comma, a double quote, a carriage
// return or a line feed goes between double quotes with its quotes doubled; every line ends with CRLF.
// UTF-8 behind a byte-order mark, so spreadsheet programs read Chinese text as such. Every cell is
// written as spreadsheetSafeText gives it.
QByteArray csvBytes(const QList<QStringList>& rows);

// Tab-separated lines for the clipboard, which spreadsheet programs paste as cells: every cell as
// spreadsheetSafeText gives it, then a tab or line break inside it becomes a blank, so every cell stays
// in its own column and row.
QString tabSeparatedText(const QList<QStringList>& rows);

// Writes the bytes to a temporary file beside the path and only then puts it in the path's place, so a
// failed write (folder missing or not writable, disk full) leaves an earlier file as it was and no partial
// file behind. Returns the reason of a failure in Chinese ("文件夹 /x 不存在。", "没有写入权限。"), an
// empty text on success.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// What the exports and the commands say when a file could not be written: which file, and why.
QString notWrittenText(const QString& path, const QString& reason);
