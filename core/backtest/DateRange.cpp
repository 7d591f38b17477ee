/*
 * Turns a plan's choices into date ranges: the look-back ranges that end on a date, the holding
 * range after a date, and the dates of a series. seriesDates asks seriesDate for one index after
 * another. Each date is counted from the first date, not from the one before it, so a series that
 * starts on a month end keeps landing on month ends.
 */
#include "DateRange.h"

#include "RateColumns.h"

int spacingMonths(Spacing spacing)
{
    switch (spacing) {
    case Spacing::Month:
        return 1;
    case Spacing::Quarter:
        return 3;
    case Spacing::HalfYear:
        return 6;
    case Spacing::Year:
        return 12;
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which then counts
    // as Month.
    return 1;
}

QString DateRange::text() const
{
    return QStringLiteral("%1 至 %2").arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate));
}

QList<DateRange> asOfRanges(const QDate& day)
{
    // The order must match asOfColumns(), because MemoryFigures::Reads pairs these ranges with
    // column flags by index. QDate::addMonths clamps to the month's last day, so one month back
    // from 31 March is the last day of February.
    return {
        {day.addDays(-7), day},   {day.addMonths(-1), day},
        {day.addMonths(-3), day}, {day.addMonths(-6), day},
        {day.addYears(-1), day},  {day.addYears(-2), day},
        {day.addYears(-3), day},  {QDate(day.year() - 1, 12, 31), day},
    };
}

const QList<QString>& asOfColumns()
{
    static const QList<QString> columns = [] {
        QList<QString> names;
        for (const RateColumn& rate : RateColumns)
            names.append(QString::fromLatin1(rate.column));
        return names;
    }();
    return columns;
}

DateRange holdingRange(const QDate& day, HoldPeriod hold, const QDate& latest)
{
    switch (hold) {
    case HoldPeriod::ThreeMonths:
        return {day, day.addMonths(3)};
    case HoldPeriod::SixMonths:
        return {day, day.addMonths(6)};
    case HoldPeriod::OneYear:
        return {day, day.addYears(1)};
    case HoldPeriod::UntilLatest:
        return {day, latest};
    }
    return {day, latest};
}

QString holdPeriodText(HoldPeriod hold)
{
    switch (hold) {
    case HoldPeriod::ThreeMonths:
        return QStringLiteral("3个月");
    case HoldPeriod::SixMonths:
        return QStringLiteral("6个月");
    case HoldPeriod::OneYear:
        return QStringLiteral("1年");
    case HoldPeriod::UntilLatest:
        return QStringLiteral("至今");
    }
    return {};
}

QDate seriesDate(const QDate& first, Spacing spacing, int index)
{
    // Counting from `first` keeps the day from drifting. A monthly series from 30 January gives
    // the last day of February at index 1 but 30 March at index 2. Stepping from February would
    // give the 28th or 29th of March.
    const QDate date = first.addMonths(spacingMonths(spacing) * index);
    // Month ends are where figures are published and compared: a series from 30 June, half a year on, is
    // on 31 December, not 30 December.
    if (date.isValid() && first.day() == first.daysInMonth())
        return QDate(date.year(), date.month(), date.daysInMonth());
    return date;
}

QList<QDate> seriesDates(const QDate& from, const QDate& to, Spacing spacing)
{
    QList<QDate> dates;
    // Stops at the first date past `to` or the first invalid date, so a `from` later than `to`
    // gives an empty list.
    for (int index = 0;; ++index) {
        const QDate date = seriesDate(from, spacing, index);
        if (!date.isValid() || date > to)
            break;
        dates.append(date);
    }
    return dates;
}
