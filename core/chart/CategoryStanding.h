#pragma once

#include "Rule4433.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// Where a fund stands in its category of the fund summary, period by period: its rate beside the
// category's quartiles, its rank, and whether the 4433 screen with its initial fractions keeps it.
// Rates are percentages as the summary holds them; a rate of 0 or NULL is no figure.
struct PeriodStanding {
    Rule4433::Period period = Rule4433::Period::OneWeek;
    QString caption; // "近1周", ...
    std::optional<double> fundRate;
    // Over the funds of the category that have a figure; none when no fund has one.
    std::optional<double> lowerQuartile;
    std::optional<double> median;
    std::optional<double> upperQuartile;
    // Ranked the way the 4433 screen ranks: funds without a figure last. 0 when the fund has no figure.
    qint64 rank = 0;
    qint64 candidates = 0;
    // Whether the screen applies this period with its initial fractions, the fraction, and whether the
    // screen keeps the fund for this period (it has a figure strictly above the period's cut-off).
    bool inRule = false;
    QString denominator;
    bool passesRule = false;
};

struct CategoryStanding {
    Rule4433::Category category = Rule4433::Category::OpenEnd;
    QString categoryName;
    QList<PeriodStanding> periods; // one week first, three years last
};

// The quantile q (0..1) of ascending values, interpolated linearly between neighbours; none for no values.
std::optional<double> quantile(const QList<double>& ascending, double q);

// The standing of the fund in the summary on this connection. nullopt and sets *error when the fund is
// not in the summary or a query failed.
std::optional<CategoryStanding> categoryStanding(Database& db, const QString& code, QString* error);
