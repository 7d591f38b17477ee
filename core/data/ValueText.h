#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// How the system reads numbers typed by the user and writes numbers and dates into the database.

// The leading decimal number of the text after leading blanks (sign, digits, point, exponent);
// 0 when the text does not start with a number. "12abc" reads 12, "abc" reads 0, " -1.5e2x" reads -150.
double leadingNumber(const QString& text);

// Whether the whole text, trimmed, reads as a number (used to decide number or text comparison).
bool isNumberText(const QString& text);

// Plain decimal text of at most 15 significant digits, never in exponent form: 0.1 + 0.2 gives "0.3".
QString plainNumber(double value);

// Rounds to the nearest whole number, a half going to the even neighbour: 2.5 gives 2, 3.5 gives 4.
qint64 roundHalfEven(double value);

// Date-time text as stored: "2015-01-09 17:05:09".
QString recordDateTime(const QDateTime& moment);
// The stored form read back; an invalid QDateTime when the text is not such a date.
QDateTime parseRecordDateTime(const QString& text);

// "##0.00": two decimals, at least one integer digit, no thousands separator.
QString twoDecimals(double value);

// A percentage with two decimals and a percent sign: 12.345 gives "12.35%".
QString percentText(double percentage);
// The same, or `noValueText` when there is no figure; each view keeps the mark its readers know for that.
QString percentText(const std::optional<double>& percentage, const QString& noValueText);
