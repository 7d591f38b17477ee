/*
 * Places one fund within its category of the fund summary table, period by period.
 * categoryStanding reads the fund's category flags and rates, then every fund of that category.
 * For each period in PeriodColumns' order it computes quartiles over published rates, the fund's
 * rank among all candidates, and whether the 4433 screen with Rule4433's initial choices would
 * keep it. quantile is the linear interpolation the quartiles use.
 */
#include "CategoryStanding.h"

#include "Database.h"

#include <algorithm>
#include <array>

namespace {

struct PeriodColumn {
    Rule4433::Period period;
    const char16_t* caption;
    const char* column;
};

// One week first, as the chart reads from left to right.
const std::array<PeriodColumn, Rule4433::PeriodCount> PeriodColumns{{
    {Rule4433::Period::OneWeek, u"近1周", "zhourate"},
    {Rule4433::Period::OneMonth, u"近1月", "yuerate"},
    {Rule4433::Period::ThreeMonths, u"近3月", "sanyuerate"},
    {Rule4433::Period::SixMonths, u"近6月", "liuyuerate"},
    {Rule4433::Period::OneYear, u"近1年", "yinianrate"},
    {Rule4433::Period::TwoYears, u"近2年", "ernianrate"},
    {Rule4433::Period::ThreeYears, u"近3年", "sannianrate"},
}};

// The screen sorts a fund without a figure below every published rate.
constexpr double NoFigure = -100.0;

// Follows PeriodColumns' order, so rate column p of either query belongs to PeriodColumns[p].
QString rateColumns()
{
    QStringList columns;
    for (const PeriodColumn& period : PeriodColumns)
        columns.append(QString::fromLatin1(period.column));
    return columns.join(QLatin1Char(','));
}

Rule4433::Category categoryOf(const QVariant& leibie, const QVariant& fengbi)
{
    // A fengbi of 1 overrides leibie, and any leibie outside 1 to 4 falls to OpenEnd.
    if (fengbi.toInt() == 1)
        return Rule4433::Category::ClosedEnd;
    switch (leibie.toInt()) {
    case 1:
        return Rule4433::Category::Stock;
    case 2:
        return Rule4433::Category::Allocation;
    case 3:
        return Rule4433::Category::Bond;
    case 4:
        return Rule4433::Category::MoneyMarket;
    default:
        return Rule4433::Category::OpenEnd;
    }
}

std::optional<double> figure(const QVariant& rate)
{
    // A stored 0 is treated like NULL, so a fund whose rate is exactly zero counts as having no
    // figure.
    if (rate.isNull() || rate.toDouble() == 0.0)
        return std::nullopt;
    return rate.toDouble();
}

} // namespace

std::optional<double> quantile(const QList<double>& ascending, double q)
{
    if (ascending.isEmpty())
        return std::nullopt;
    // Example: for 1, 2, 3, 4 and q 0.5, position is 1.5, giving 2 + 0.5 × (3 − 2) = 2.5. A q of
    // 1, or a single value, lands on the last value.
    const double position = q * double(ascending.size() - 1);
    const auto below = qsizetype(position);
    if (below + 1 >= ascending.size())
        return ascending.constLast();
    return ascending.at(below) + (position - double(below)) * (ascending.at(below + 1) - ascending.at(below));
}

std::optional<CategoryStanding> categoryStanding(Database& db, const QString& code, QString* error)
{
    // Column 0 is leibie, column 1 is fengbi, and column 2 + p is PeriodColumns[p]'s rate. If the
    // code has several rows, the first by rowid is used.
    const auto fund = db.query(QStringLiteral("select leibie,fengbi,") + rateColumns() +
                                   QStringLiteral(" FROM newguizongb where code=? order by rowid limit 1"),
                               {code});
    if (!fund) {
        *error = db.errorString();
        return std::nullopt;
    }
    if (fund->isEmpty()) {
        *error = QStringLiteral("基金汇总数据里没有基金 %1，无法和同类基金比较。").arg(code);
        return std::nullopt;
    }
    CategoryStanding standing;
    standing.category = categoryOf(fund->value(0, 0), fund->value(0, 1));
    standing.categoryName = Rule4433::categoryName(standing.category);

    const auto category = db.query(QStringLiteral("select ") + rateColumns() + QStringLiteral(" FROM newguizongb ") +
                                   Rule4433::categoryClause(standing.category));
    if (!category) {
        *error = db.errorString();
        return std::nullopt;
    }
    const Rule4433::Choices rule = Rule4433::Choices::initial();
    for (int p = 0; p < Rule4433::PeriodCount; ++p) {
        PeriodStanding period;
        period.period = PeriodColumns[p].period;
        period.caption = QString::fromUtf16(PeriodColumns[p].caption);
        period.fundRate = figure(fund->value(0, 2 + p));
        // Counts every fund of the category, with or without a figure, as the screen's candidates.
        period.candidates = category->rowCount();

        QList<double> published;
        QList<double> ranked; // every fund, those without a figure at NoFigure, best first
        ranked.reserve(category->rowCount());
        for (const QVariantList& row : category->rows) {
            const std::optional<double> rate = figure(row.at(p));
            if (rate)
                published.append(*rate);
            ranked.append(rate.value_or(NoFigure));
        }
        std::sort(published.begin(), published.end());
        std::sort(ranked.begin(), ranked.end(), std::greater<>());
        period.lowerQuartile = quantile(published, 0.25);
        period.median = quantile(published, 0.5);
        period.upperQuartile = quantile(published, 0.75);
        if (period.fundRate) {
            const double rate = *period.fundRate;
            // Ties share the better rank: 1 plus the number of funds strictly above. Funds without
            // a figure sit at NoFigure, below any published rate.
            period.rank =
                1 + std::count_if(ranked.cbegin(), ranked.cend(), [rate](double other) { return other > rate; });
        }

        const Rule4433::PeriodChoice& choice = rule.periods[size_t(period.period)];
        period.inRule = choice.ticked;
        period.denominator = choice.denominator;
        // Derived from the count of all candidates rather than only those with a figure, matching
        // the ranked list the cut-off is read from.
        const std::optional<qint64> portion = Rule4433::portion(period.candidates, choice.denominator);
        // The screen's cut-off is the portion-th best ranked rate and a fund passes strictly above it; a fund
        // without a figure ranks at NoFigure, so it never passes.
        if (period.inRule && portion && *portion > 0 && period.fundRate)
            period.passesRule = *period.fundRate > ranked.at(*portion - 1);
        standing.periods.append(period);
    }
    return standing;
}
