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

    bool operator==(const NetValuePoint&) const = default;
};

// A fund's daily net values, oldest first, one point per day.
using NetValueHistory = QList<NetValuePoint>;
