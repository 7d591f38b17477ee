#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// One fund of the ranking service, read from its comma-separated record: 0 code, 1 name, 2 pinyin
// abbreviation, 3 date of the unit value, 4 unit value, 5 accumulated value, 6 day change, 7 one week,
// 8 one month, 9 three months, 10 six months, 11 one year, 12 two years, 13 three years, 14 this year,
// 15 since inception, 16 inception date, further fields unused. Figures are percentages except the
// unit value; an empty field has no figure and reads 0.
struct ServiceFund {
    QString code;
    QString name;
    double unitValue = 0;
    double week = 0;
    double month = 0;
    double threeMonths = 0;
    double sixMonths = 0;
    double oneYear = 0;
    double twoYears = 0;
    double threeYears = 0;
    double thisYear = 0;
    double sinceInception = 0;
};

// The fund of one record; nullopt when the record is not one: fewer than 16 fields, a code that is
// not all digits, a name longer than 100 characters, or a figure that is neither empty nor a decimal
// number. A name holding commas is
// read whole, found by the date field behind the pinyin abbreviation; HTML entities in the name are
// read as the characters they stand for.
std::optional<ServiceFund> readServiceFund(QStringView record);

// The text with the character references "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;" and the
// numeric ones ("&#39;", "&#x27;") replaced by their characters; any other '&' stays as it is.
QString decodeEntities(QStringView text);
