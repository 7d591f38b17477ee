#pragma once

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QString>

// A range of days the ranking service reports a return over: from start (sd) to end (ed).
struct DateRange {
    QDate start;
    QDate end;

    bool operator==(const DateRange&) const = default;
    // "2024-03-31 至 2025-03-31"
    QString text() const;
};

inline size_t qHash(const DateRange& range, size_t seed = 0)
{
    return qHashMulti(seed, range.start.toJulianDay(), range.end.toJulianDay());
}

// The holding period after a backtest date.
enum class HoldPeriod { ThreeMonths, SixMonths, OneYear, UntilLatest };

// How far apart the dates of a backtest series lie.
enum class Spacing { Month, Quarter, HalfYear, Year };
// 1, 3, 6 or 12.
int spacingMonths(Spacing spacing);

// The periods of the summary's rates as they stood on `day`, in the order of asOfColumns(): one week,
// one month, three and six months, one, two and three years back, and this year from 31 December of
// the year before.
QList<DateRange> asOfRanges(const QDate& day);
// The summary columns the ranges of asOfRanges() fill, in the same order.
const QList<QString>& asOfColumns();

// The holding period from `day`: three or six months or one year on, or up to the latest data date.
DateRange holdingRange(const QDate& day, HoldPeriod hold, const QDate& latest);
// "3个月", "6个月", "1年", "至今"
QString holdPeriodText(HoldPeriod hold);

// The `index`th date of a series from `first`, counted from the first date so that its day of the month
// stays where the month has it; a series from a month's last day is on the last day of every month.
QDate seriesDate(const QDate& first, Spacing spacing, int index);
// Every date of the series from `from` up to and including `to`.
QList<QDate> seriesDates(const QDate& from, const QDate& to, Spacing spacing);
