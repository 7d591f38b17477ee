#pragma once

#include "SheetRows.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Text statements: the bytes as text, and the text as rows of cells.

// The bytes as text: UTF-8 with or without a byte-order mark, UTF-16 behind its mark, else GB18030 (the
// superset of GBK that spreadsheet programs in China write by default). A file whose lines were written in
// both (pasted from two programs) is read line by line. Null when the bytes are no text (a NUL byte, or
// no known encoding decodes them).
std::optional<QString> decodedStatementText(const QByteArray& bytes);

// The text cut into rows at line breaks and into cells at `delimiter`. A cell between double quotes may
// hold the delimiter, line breaks and doubled quotes; quotes inside an unquoted cell (="510310") are kept
// as written. Blanks before an opening quote are padding.
SheetRows delimitedRows(const QString& text, QChar delimiter);

// The delimiters statements use, most likely first: comma, tab, semicolon.
QList<QChar> statementDelimiters();

// The first hundred lines of the text (at most 64 KB of it), for choosing the delimiter without cutting the
// whole file.
QString textSample(const QString& text);
