#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// One fund of the ranking service, read from its comma-separated record: 0 code, 1 name, 2 pinyin
// abbreviation, 3 date of the unit value, 4 unit value, 5 accumulated value, 6 day change, 7 one week,
// 8 one month, 9 three months, 10 six months, 11 one year, 12 two years, 13 three years, 14 this year,
// 15 since inception, 16 inception date, 17 a flag, 18 the return over the range asked for. Figures are
// percentages except the unit value; an empty field has no figure and reads 0. The figures carry the
// names of the summary's columns they fill.
struct ServiceFund {
    QString code;
    QString name;
    double unitvalue = 0;
    double zhourate = 0;
    double yuerate = 0;
    double sanyuerate = 0;
    double liuyuerate = 0;
    double yinianrate = 0;
    double ernianrate = 0;
    double sannianrate = 0;
    double jinnianrate = 0;
    double zongrate = 0;
};
// Moved as bytes, so a list of a great many funds grows in place instead of being copied as it grows.
Q_DECLARE_TYPEINFO(ServiceFund, Q_RELOCATABLE_TYPE);

// The fund of one record; nullopt when the record is not one: fewer than 16 fields, a code that is
// not all digits, a name longer than 100 characters, or a figure that is neither empty nor a decimal
// number. A name holding commas is
// read whole, found by the date field behind the pinyin abbreviation; HTML entities in the name are
// read as the characters they stand for.
std::optional<ServiceFund> readServiceFund(QStringView record);

// A fund of an answer over a date range asked for (sc=qjzf): its inception date, invalid when the field
// is no date, and its return over the range, nullopt when the field is empty (the fund has no value
// for the range).
struct ServiceRangeFund {
    QString code;
    QString name;
    QDate inception;
    std::optional<double> rate;
};
// Moved as bytes, so a list of a great many funds grows in place instead of being copied as it grows.
Q_DECLARE_TYPEINFO(ServiceRangeFund, Q_RELOCATABLE_TYPE);

// As readServiceFund, and nullopt also for a record without field 18 or with one that is neither empty
// nor a decimal number from -100 to 100,000 (percent).
std::optional<ServiceRangeFund> readServiceRangeFund(QStringView record);

// The text with the character references "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;" and the
// numeric ones ("&#39;", "&#x27;") replaced by their characters; any other '&' stays as it is.
QString decodeEntities(QStringView text);
