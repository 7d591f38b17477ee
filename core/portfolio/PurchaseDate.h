#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The purchase date as the calculator's year, month and day boxes hold it.

// The year box's list, "1994" to the year of `today`, and the month box's list, "01" to "12".
QStringList purchaseYearList(QDate today);
QStringList purchaseMonthList();

// The texts the three boxes start with: the year, the two-digit month as the month list offers it, and the
// day as the day list offers it (2026-03-07 gives "2026", "03", "7").
struct DateBoxTexts {
    QString year;
    QString month;
    QString day;
};
DateBoxTexts dateBoxTexts(QDate date);

// The days offered for the month in the month box, as plain numbers: "1" to "31", "1" to "28" for February
// in every year, "1" to "30" for April, June, September and November; none when the box holds no month.
QStringList dayListForMonth(const QString& monthText);

// The day box's text after a month was chosen from the list: a day beyond 28 in February becomes "28", a
// day beyond 30 in a 30-day month becomes "30"; any other text is kept.
QString clampDayForMonth(const QString& monthText, const QString& dayText);

// The date the three boxes give. Each box must hold a whole number: a year from 1900 to 9999, a month from
// 1 to 12 and a day of that month. nullopt for anything else, with the message for the user in `refusal`
// when one is given; a day beyond the month's end (February 30) is refused, never moved into the next month.
std::optional<QDate> purchaseDate(const QString& yearText, const QString& monthText, const QString& dayText,
                                  QString* refusal = nullptr);

// The message shown when the boxes do not hold a year, a month and a day.
inline const QString PurchaseDateInvalid = QStringLiteral("购买日期不正确，请填写年、月、日。");
