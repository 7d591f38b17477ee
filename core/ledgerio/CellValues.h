#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Cells of a statement read as people and their programs write them.

// The text a cell shows: padding (also full-width blanks) trimmed, a spreadsheet's text mark (a leading
// apostrophe) dropped, and a formula that only quotes a text (="510310") reduced to that text. Nothing
// is ever evaluated: any other formula stays as written and reads as no value.
QString cellText(const QString& raw);

// A date as written: 2024-03-01, 2024/3/1, 2024.3.1, 20240301, 2024年3月1日, each with or without a time
// after it, or a spreadsheet's day number (45352 is 2024-03-01). Null when the text is none of these or
// names no real day (2024-02-30).
std::optional<QDate> cellDate(const QString& text);

// A number as written: thousands separators, full-width digits, a currency sign, and the units 元, 份, 股
// and % stuck on are allowed; a leading minus sign or brackets make it negative. Null when the text is no
// number.
std::optional<double> cellNumber(const QString& text);

// A fund code as six digits: a code that a spreadsheet stored as a number and so lost its leading zeros
// (1, 1.0) gets them back; an exchange's suffix or prefix (.OF, .SH, SZ) is dropped. Null when the text
// holds no code of at most six digits.
std::optional<QString> cellCode(const QString& text);

// The value at the precision the ledger keeps (2 decimals for yuan and shares, 4 for a unit value), so a
// spreadsheet's floating-point noise (16899.150000000001) is gone.
double roundedTo(double value, int decimals);
