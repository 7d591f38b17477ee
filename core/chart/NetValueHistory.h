#pragma once

#include <QDate>
#include <QList>

#include <optional>

// One day of a fund's published net values.
struct NetValuePoint {
    QDate date;
    double unitValue = 0.0;
    // The site leaves some days without one.
    std::optional<double> accumulatedValue;
    // What the site notes for the day ("unitMoney"): the cash paid out per share, and the shares one share
    // became in a split; 0 on a day without either.
    double payoutPerShare = 0.0;
    double splitRatio = 0.0;
    // Whether the exchanges traded on the day. The site also publishes values of closed days (a quarter's
    // or a year's end on a weekend, a holiday); they are real values, drawn like any other, but nothing
    // can be bought or sold at them and they are no day of the fund's daily returns.
    bool tradingDay = true;

    bool operator==(const NetValuePoint&) const = default;
};

// Whether the exchanges may have opened on the day: never on a Saturday or Sunday.
inline bool isWeekday(const QDate& date)
{
    return date.dayOfWeek() <= 5;
}

// A fund's daily net values, oldest first, one point per day.
using NetValueHistory = QList<NetValuePoint>;
