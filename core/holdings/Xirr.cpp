/*
 * Finds the yearly rate at which dated cash flows discount to a zero sum. xirr checks the flows
 * and turns each one into a Term of years since the earliest date. It then tries newton and, only
 * when that gives nothing, bisection. Both solvers evaluate presentValue, and each accepts a rate
 * only when isRoot finds the sum within 1e-7 of the flows' total absolute amount.
 */
#include "Xirr.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// years is the days since the earliest flow divided by 365, so it is never negative; 730 days is
// 2.0.
struct Term {
    double years; // from the first date
    double amount;
};

// The sum of present values at rate r and its derivative by r.
struct Value {
    double sum;
    double slope;
};

// slope is the derivative of amount·(1+r)^-years, which is -years·amount·(1+r)^(-years-1); for 100
// after one year at r = 0.1, the sum is 90.91 and the slope is -82.64.
Value presentValue(const QList<Term>& terms, double rate)
{
    Value value{0, 0};
    const double base = 1 + rate;
    for (const Term& term : terms) {
        const double discount = std::pow(base, -term.years);
        value.sum += term.amount * discount;
        value.slope -= term.years * term.amount * discount / base;
    }
    return value;
}

// Rates are searched above -100 % (where the discount factor is defined) and below this.
constexpr double LowestRate = -0.999999999;
constexpr double HighestRate = 1e9;
constexpr double RateTolerance = 1e-12;

// The tolerance grows with the flows: -1000 and +1100 give a scale of 2100, so a sum within
// 0.00021 of zero passes. Infinities and NaN never pass.
bool isRoot(const QList<Term>& terms, double rate, double scale)
{
    const double sum = presentValue(terms, rate).sum;
    return std::isfinite(sum) && std::abs(sum) <= 1e-7 * scale;
}

// Starts at 10 % and gives up on a zero or non-finite slope, on a step outside the searched range,
// or after 100 steps without settling. For -1000 today and +1100 in 365 days, the sum at 0.1 is
// already zero, so 0.1 comes back at once.
std::optional<double> newton(const QList<Term>& terms, double scale)
{
    double rate = 0.1;
    for (int step = 0; step < 100; ++step) {
        const Value value = presentValue(terms, rate);
        if (!std::isfinite(value.sum) || !std::isfinite(value.slope) || value.slope == 0)
            return std::nullopt;
        const double next = rate - value.sum / value.slope;
        if (!std::isfinite(next) || next <= LowestRate || next > HighestRate)
            return std::nullopt;
        if (std::abs(next - rate) <= RateTolerance * std::max(1.0, std::abs(next)))
            return isRoot(terms, next, scale) ? std::optional<double>(next) : std::nullopt;
        rate = next;
    }
    return std::nullopt;
}

std::optional<double> bisection(const QList<Term>& terms, double scale)
{
    // Walk a ladder of rates from just above -100 % upwards and take the first interval whose ends differ
    // in sign.
    double low = LowestRate;
    double lowSum = presentValue(terms, low).sum;
    // Only lowSum is kept between rungs, and the sign test counts zero as non-negative. A rung
    // with a non-finite sum just moves the bracket on.
    for (double high : {-0.99999, -0.999, -0.99, -0.9, -0.5, 0.0, 0.5, 1.0, 10.0, 100.0, 1e3, 1e5, 1e7, HighestRate}) {
        const double highSum = presentValue(terms, high).sum;
        if (std::isfinite(lowSum) && std::isfinite(highSum) && (lowSum < 0) != (highSum < 0)) {
            // Halving stops when the bracket is narrower than 1e-12 relative to low, or after 400
            // steps. high's sum is never needed, because each middle is compared only with low's
            // sign.
            for (int step = 0; step < 400 && high - low > RateTolerance * std::max(1.0, std::abs(low)); ++step) {
                const double middle = low + (high - low) / 2;
                const double middleSum = presentValue(terms, middle).sum;
                if ((middleSum < 0) == (lowSum < 0)) {
                    low = middle;
                    lowSum = middleSum;
                } else {
                    high = middle;
                }
            }
            const double rate = low + (high - low) / 2;
            return isRoot(terms, rate, scale) ? std::optional<double>(rate) : std::nullopt;
        }
        low = high;
        lowSum = highSum;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> xirr(const QList<CashFlow>& flows)
{
    if (flows.isEmpty())
        return std::nullopt;
    QDate first = flows.first().date;
    bool anyIn = false;
    bool anyOut = false;
    double scale = 0;
    for (const CashFlow& flow : flows) {
        if (!flow.date.isValid() || !std::isfinite(flow.amount))
            return std::nullopt;
        first = std::min(first, flow.date);
        anyIn = anyIn || flow.amount < 0;
        anyOut = anyOut || flow.amount > 0;
        scale += std::abs(flow.amount);
    }
    if (!anyIn || !anyOut)
        return std::nullopt;
    QList<Term> terms;
    terms.reserve(flows.size());
    bool spansDays = false;
    for (const CashFlow& flow : flows) {
        const qint64 days = first.daysTo(flow.date);
        spansDays = spansDays || days > 0;
        terms.append({double(days) / 365.0, flow.amount});
    }
    // On one single day the sum does not depend on the rate: any rate or none.
    if (!spansDays)
        return std::nullopt;
    if (const auto rate = newton(terms, scale))
        return rate;
    return bisection(terms, scale);
}
