/*
 * Builds the lists and starting texts for the calculator's year, month and day boxes, and turns
 * the three box texts back into a QDate. The day list and clampDayForMonth share listedDays, which
 * fixes February at 28 days. purchaseDate checks the real calendar through QDate, so February 29
 * of a leap year is accepted when typed. The anonymous helpers parse the box texts: monthNumber
 * leniently through leadingNumber, wholeNumber strictly as digits only.
 */
#include "PurchaseDate.h"

#include "ValueText.h"

namespace {

// The month number the month box reads as; 0 when it holds no month.
int monthNumber(const QString& monthText)
{
    const double month = leadingNumber(monthText);
    // Fractions and out-of-range values give 0: "2.5" or "13" reads as no month, which leaves the
    // day list empty.
    return month >= 1 && month <= 12 && month == int(month) ? int(month) : 0;
}

// Days of the month as the day list offers them: February always has 28.
int listedDays(int month)
{
    switch (month) {
    case 2:
        return 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 0:
        return 0;
    default:
        return 31;
    }
}

// The box's text as a whole number; nullopt when it holds anything else.
std::optional<int> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Nine digits at most keeps the value below the int limit, so toInt never overflows. Signs,
    // decimal points and inner spaces fail the digit test.
    if (trimmed.isEmpty() || trimmed.size() > 9)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return trimmed.toInt();
}

} // namespace

QStringList purchaseYearList(QDate today)
{
    QStringList years;
    // Empty when today's year is before 1994.
    for (int year = 1994; year <= today.year(); ++year)
        years.append(QString::number(year));
    return years;
}

QStringList purchaseMonthList()
{
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months.append(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    return months;
}

DateBoxTexts dateBoxTexts(QDate date)
{
    // The day is left unpadded to match the day list's entries, while the month is padded to match
    // the month list.
    return {QString::number(date.year()), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')),
            QString::number(date.day())};
}

QStringList dayListForMonth(const QString& monthText)
{
    QStringList days;
    const int count = listedDays(monthNumber(monthText));
    for (int day = 1; day <= count; ++day)
        days.append(QString::number(day));
    return days;
}

QString clampDayForMonth(const QString& monthText, const QString& dayText)
{
    const int month = monthNumber(monthText);
    // 31-day months and an unreadable month keep the text as it is; only February and 30-day
    // months can cut a day.
    if (month != 2 && listedDays(month) != 30)
        return dayText;
    const int lastDay = listedDays(month);
    // Example: month "04" with day "31" gives "30", and day "15" is kept.
    return leadingNumber(dayText) > lastDay ? QString::number(lastDay) : dayText;
}

std::optional<QDate> purchaseDate(const QString& yearText, const QString& monthText, const QString& dayText,
                                  QString* refusal)
{
    const auto year = wholeNumber(yearText);
    const auto month = wholeNumber(monthText);
    const auto day = wholeNumber(dayText);
    if (!year || !month || !day || *year < 1900 || *year > 9999 || *month < 1 || *month > 12 || *day < 1) {
        if (refusal)
            *refusal = PurchaseDateInvalid;
        return std::nullopt;
    }
    // Example: 2023, 2, 30 passes the range checks but QDate rejects it, and the refusal names the
    // 28 days that daysInMonth gives for the month's first day.
    const QDate date(*year, *month, *day);
    if (!date.isValid()) {
        if (refusal)
            *refusal = QStringLiteral("购买日期不存在：%1年%2月只有%3天。")
                           .arg(*year)
                           .arg(*month)
                           .arg(QDate(*year, *month, 1).daysInMonth());
        return std::nullopt;
    }
    return date;
}
