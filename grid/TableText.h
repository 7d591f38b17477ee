#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Rows of cell texts written out for other programs.

// Comma-separated values as RFC 4180 writes them: a field holding a comma, a double quote, a carriage
// return or a line feed goes between double quotes with its quotes doubled; every line ends with CRLF.
// UTF-8 behind a byte-order mark, so spreadsheet programs read Chinese text as such.
QByteArray csvBytes(const QList<QStringList>& rows);

// Tab-separated lines for the clipboard; a tab or line break inside a cell becomes a blank, so every
// cell stays in its own column and row.
QString tabSeparatedText(const QList<QStringList>& rows);

// Writes the bytes to a temporary file beside the path and only then puts it in the path's place, so a
// failed write (folder missing or not writable, disk full) leaves an earlier file as it was and no partial
// file behind. Returns the reason of a failure, an empty text on success.
QString writeWholeFile(const QString& path, const QByteArray& bytes);
