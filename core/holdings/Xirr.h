#pragma once

#include <QDate>
#include <QList>

#include <optional>

// One payment of an investment: negative when money goes in, positive when it comes back.
struct CashFlow {
    QDate date;
    double amount = 0;
};

// The yearly rate r at which the flows' present values, discounted to the first date with daily
// compounding as (1 + r)^(days/365), add up to zero. Newton's method finds it; when Newton leaves the
// range above -100 % or does not settle, bisection over a bracket where the sum changes sign does.
// nullopt when there is no such rate: fewer than two dates, flows all of one sign, no sign change of the
// sum anywhere above -100 %, or an invalid date.
std::optional<double> xirr(const QList<CashFlow>& flows);
