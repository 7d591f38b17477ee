/*
 * Screens funds by ranking them in several return periods at once. For each ticked category,
 * runPass counts the candidates and turns each ticked period's denominator into a portion of them.
 * The rate of the fund at that depth of the ranking becomes the period's cut-off, and the pass
 * lists the funds whose rates beat every cut-off. run collects the categories that found funds
 * into one list ordered by the one-year rate. m_table chooses which summary table every statement
 * reads.
 */
#include "Rule4433.h"

#include "SummaryCache.h"
#include "ValueText.h"

#include <algorithm>

namespace {

// Entries are indexed by Category and pair with CategoryNames: index 0 takes every open-end fund,
// 1 to 4 match the leibie values categoryOf maps, and 5 takes the closed-end funds.
const std::array<const char*, Rule4433::CategoryCount> CategoryClauses{
    " where fengbi=2 ",
    " where fengbi=2 and leibie=1 ",
    " where fengbi=2 and leibie=2 ",
    " where fengbi=2 and leibie=3 ",
    " where fengbi=2 and leibie=4 ",
    " where fengbi=1 ",
};

const std::array<const char16_t*, Rule4433::CategoryCount> CategoryNames{
    u"开放基金", u"股票基金", u"配置基金", u"债券基金", u"货币基金", u"封闭基金",
};

struct PeriodSql {
    const char* rateColumn;
    const char* cutOffHead; // followed by the category clause
    const char* orderAndLimit;
};

// Indexed by Period, from three years down to one week, the same order as periodName. Each head
// aliases its CASE value with the column's own name, so the order by of orderAndLimit sorts on the
// ranked value, not on the stored rate.
const std::array<PeriodSql, Rule4433::PeriodCount> PeriodSqls{{
    {"sannianrate", "select  CASE  WHEN sannianrate=0 THEN -100    ELSE sannianrate END as sannianrate FROM %1 ",
     " order by sannianrate desc,rowid asc limit "},
    {"ernianrate", "select  CASE  WHEN ernianrate=0 THEN -100    ELSE ernianrate END as ernianrate FROM %1 ",
     " order by ernianrate desc,rowid asc limit "},
    {"yinianrate", "select  CASE  WHEN yinianrate=0 THEN -100    ELSE yinianrate END as yinianrate FROM %1  ",
     " order by yinianrate desc,rowid asc limit "},
    {"liuyuerate", "select  CASE  WHEN liuyuerate=0 THEN -100    ELSE liuyuerate END as liuyuerate FROM %1 ",
     " order by liuyuerate desc,rowid asc limit "},
    {"sanyuerate", "select  CASE  WHEN sanyuerate=0 THEN -100    ELSE sanyuerate END as sanyuerate FROM %1 ",
     " order by sanyuerate desc,rowid asc limit "},
    {"yuerate", "select  CASE  WHEN yuerate=0 THEN -100    ELSE yuerate END as yuerate FROM %1 ",
     " order by yuerate desc,rowid asc limit "},
    {"zhourate", "select  CASE  WHEN zhourate=0 THEN -100    ELSE zhourate END as zhourate FROM %1 ",
     " order by zhourate desc,rowid asc limit "},
}};

// The cut-off of a fund without a figure: below every published rate.
constexpr double NoFigure = -100.0;

// The value a fund is ranked by in a period: its rate, or NoFigure when it has none (stored as 0). The
// cut-off is compared with this same value, so a fund without the figure never passes a period, even when
// the cut-off is negative; when the cut-off is NoFigure itself, just the funds without the figure fail.
QString rankedRate(const QString& column)
{
    // For yuerate this gives CASE WHEN yuerate=0 THEN -100 ELSE yuerate END. A null rate falls
    // through to ELSE and stays null, so no comparison with it holds.
    return QStringLiteral("CASE  WHEN %1=0 THEN -100    ELSE %1 END").arg(column);
}

} // namespace

Rule4433::Choices Rule4433::Choices::initial()
{
    Choices choices;
    // Indexed by Period: three years and one week start unticked, the longer periods use the
    // denominator 4 and the shorter ones 3; of the categories, only Stock and Allocation are
    // ticked.
    choices.periods = {{
        {false, QStringLiteral("4")},
        {true, QStringLiteral("4")},
        {true, QStringLiteral("4")},
        {true, QStringLiteral("3")},
        {true, QStringLiteral("3")},
        {true, QStringLiteral("3")},
        {false, QStringLiteral("3")},
    }};
    choices.categories = {false, true, true, false, false, false};
    return choices;
}

std::optional<qint64> Rule4433::portion(qint64 candidates, const QString& denominator)
{
    // Traced with 1000 candidates: 4 gives 250; 2.5 rounds half-even to 2 and gives 500; 0.4
    // rounds to 0 and is refused; 2000 gives 0. A value that is not above zero, NaN included,
    // fails the test below.
    const double value = leadingNumber(denominator);
    if (!(value > 0.0))
        return std::nullopt;
    // Beyond candidates + 1 the quotient is 0 whatever the rounding, and huge values must not reach the
    // conversion to a whole number.
    if (value > double(candidates) + 1.0)
        return 0;
    const qint64 rounded = roundHalfEven(value);
    if (rounded < 1)
        return std::nullopt;
    // Integer division rounds down: 10 candidates and 3 give 3.
    return candidates / rounded;
}

QString Rule4433::categoryClause(Category category)
{
    return QString::fromLatin1(CategoryClauses[size_t(category)]);
}

QString Rule4433::categoryName(Category category)
{
    return QString::fromUtf16(CategoryNames[size_t(category)]);
}

QString Rule4433::periodName(Period period)
{
    const std::array<const char16_t*, PeriodCount> names{u"三年",   u"两年",   u"一年", u"半年",
                                                         u"三个月", u"一个月", u"一周"};
    return QString::fromUtf16(names[size_t(period)]);
}

QString Rule4433::rateColumn(Period period)
{
    return QString::fromLatin1(PeriodSqls[size_t(period)].rateColumn);
}

SqlStatement Rule4433::candidateCountStatement(Category category, ScreenedTable table)
{
    return {QStringLiteral("select count(*) FROM %1  ").arg(screenedTableName(table)) + categoryClause(category), {}};
}

SqlStatement Rule4433::cutOffStatement(Period period, Category category, qint64 portion, ScreenedTable table)
{
    const PeriodSql& sql = PeriodSqls[size_t(period)];
    // portion is bound as the LIMIT, and the rowid tie-break makes the returned rows repeatable;
    // runPass reads the last row, which holds the k-th best ranked value.
    return {QString::fromLatin1(sql.cutOffHead).arg(screenedTableName(table)) + categoryClause(category) +
                QString::fromLatin1(sql.orderAndLimit) + QStringLiteral("?"),
            {portion}};
}

SqlStatement Rule4433::rankingStatement(Period period, Category category, ScreenedTable table)
{
    const QString column = rateColumn(period);
    // The raw rate is selected, but the order is by the ranked value, so a stored 0 sorts below
    // every published rate.
    return {QStringLiteral("select rowid, code, %1 FROM %2 ").arg(column, screenedTableName(table)) +
                categoryClause(category) + QStringLiteral(" order by %1 desc,rowid asc").arg(rankedRate(column)),
            {}};
}

std::optional<Rule4433::Category> Rule4433::categoryOf(const QVariant& fengbi, const QVariant& leibie)
{
    // fengbi 1 means closed-end whatever leibie holds; fengbi 2 needs a leibie from 1 to 4. No
    // pair maps to the first category, the one that takes all open-end funds.
    if (fengbi.isNull())
        return std::nullopt;
    if (fengbi.toLongLong() == 1)
        return Category::ClosedEnd;
    if (fengbi.toLongLong() != 2 || leibie.isNull())
        return std::nullopt;
    switch (leibie.toLongLong()) {
    case 1:
        return Category::Stock;
    case 2:
        return Category::Allocation;
    case 3:
        return Category::Bond;
    case 4:
        return Category::MoneyMarket;
    default:
        return std::nullopt;
    }
}

SqlStatement Rule4433::resultStatement(Category category, const std::array<std::optional<double>, PeriodCount>& cutOffs,
                                       ScreenedTable table)
{
    SqlStatement statement;
    // The trailing yinianrate has no alias; gatheredFunds finds it by that name, since the earlier
    // one is renamed.
    statement.sql = QStringLiteral("select  distinct code as 基金代码,name as 基金名,unitvalue as 单位净值,"
                                   "ernianxing as 星级评价,zhourate as 周增长率,yuerate as 月增长率,"
                                   "liuyuerate as 六月增长率,yinianrate as 一年增长率,ernianrate as 两年增长率,"
                                   "xianping as 风险评价,zongrate as 总增长率,jinnianrate as 今年增长率,"
                                   "sanyuerate as 三月增长率,sannianrate as 三年增长率,"
                                   "yinianrate FROM %1  ")
                        .arg(screenedTableName(table)) +
                    categoryClause(category);
    // Each cut-off adds a strict comparison on the ranked value, so a fund equal to the cut-off,
    // the k-th one included, is left out; unticked periods add nothing.
    for (int p = 0; p < PeriodCount; ++p) {
        if (cutOffs[p]) {
            statement.sql += QStringLiteral(" and %1 >?").arg(rankedRate(rateColumn(Period(p))));
            statement.parameters.append(*cutOffs[p]);
        }
    }
    statement.sql += QStringLiteral("  order by yinianrate desc");
    return statement;
}

std::optional<Rule4433::Pass> Rule4433::runPass(Category category, const std::array<PeriodChoice, PeriodCount>& periods)
{
    Pass pass;
    pass.category = category;

    const SqlStatement count = candidateCountStatement(category, m_table);
    const auto counted = m_db.query(count.sql, count.parameters);
    if (!counted) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    const qint64 candidates = counted->value(0, 0).toLongLong();

    std::array<std::optional<double>, PeriodCount> cutOffs;
    for (int p = 0; p < PeriodCount; ++p) {
        if (!periods[p].ticked)
            continue;
        // A bad denominator ends the pass before any cut-off query, and run then drops every
        // category.
        const std::optional<qint64> k = portion(candidates, periods[p].denominator);
        if (!k) {
            pass.outcome = Outcome::BadDenominator;
            return pass;
        }
        if (*k <= 0) {
            pass.outcome = Outcome::TooFewFunds;
            return pass;
        }
        const SqlStatement cutOff = cutOffStatement(Period(p), category, *k, m_table);
        const auto best = m_db.query(cutOff.sql, cutOff.parameters);
        if (!best) {
            m_error = m_db.errorString();
            return std::nullopt;
        }
        if (best->isEmpty()) { // the category shrank since it was counted
            pass.outcome = Outcome::TooFewFunds;
            return pass;
        }
        // A rate that is null (a fund added by hand, not yet downloaded) has no figure, like 0.
        const QVariant last = best->value(best->rowCount() - 1, 0);
        cutOffs[p] = last.isNull() ? NoFigure : last.toDouble();
    }

    const SqlStatement result = resultStatement(category, cutOffs, m_table);
    auto funds = m_db.query(result.sql, result.parameters);
    if (!funds) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    // A result with no rows is still returned, as NoFund, so run can tell it apart from a pass
    // that never reached the result query.
    pass.outcome = funds->isEmpty() ? Outcome::NoFund : Outcome::Found;
    pass.funds = std::move(*funds);
    return pass;
}

namespace {

// A null rate (a fund added by hand) orders below every rate, as in SQL.
bool higherOneYearRate(const QVariant& left, const QVariant& right)
{
    // Two nulls compare equal both ways, which keeps the ordering strict and weak as
    // std::stable_sort needs. For example, 5 against null is higher, while null against 5 is not.
    if (right.isNull())
        return !left.isNull();
    return !left.isNull() && left.toDouble() > right.toDouble();
}

// The funds of every pass that found some in one list, with the category each was ranked in.
QueryResult gatheredFunds(const QList<Rule4433::Pass>& found)
{
    QueryResult gathered;
    // Called only with at least one pass, which run checks first; every pass comes from
    // resultStatement, so the columns of the first fit all.
    gathered.columns = found.first().funds.columns;
    gathered.columns.append(Rule4433::CategoryColumn);
    for (const Rule4433::Pass& pass : found) {
        const QVariant category = Rule4433::categoryName(pass.category);
        for (QVariantList row : pass.funds.rows) {
            row.append(category);
            gathered.rows.append(std::move(row));
        }
    }
    // Each pass comes ordered by its one-year rate already; the stable sort keeps that order, and the
    // category order, among equal rates.
    const int oneYear = int(gathered.columns.lastIndexOf(QStringLiteral("yinianrate")));
    std::stable_sort(gathered.rows.begin(), gathered.rows.end(),
                     [oneYear](const QVariantList& left, const QVariantList& right) {
                         return higherOneYearRate(left.at(oneYear), right.at(oneYear));
                     });
    return gathered;
}

} // namespace

std::optional<Rule4433::Result> Rule4433::run(const Choices& choices)
{
    if (!holdSummaryInCache(m_db)) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    QList<Pass> found;
    bool reachedResult = false;
    // Categories run in Category order, and among equal rates their funds keep that order after
    // the merge. A nullopt pass means a database error and ends the run with m_error set.
    for (int c = 0; c < CategoryCount; ++c) {
        if (!choices.categories[c])
            continue;
        auto pass = runPass(Category(c), choices.periods);
        if (!pass)
            return std::nullopt;
        switch (pass->outcome) {
        case Outcome::BadDenominator:
            // Funds already found in earlier categories are dropped with it.
            return Result{Outcome::BadDenominator, {}};
        case Outcome::TooFewFunds:
            break;
        case Outcome::NoFund:
            reachedResult = true;
            break;
        case Outcome::Found:
            found.append(std::move(*pass));
            break;
        }
    }
    if (!found.isEmpty())
        return Result{Outcome::Found, gatheredFunds(found)};
    // NoFund needs at least one category that reached its result query; when every category was
    // too small, or none was ticked, the outcome is TooFewFunds.
    return Result{reachedResult ? Outcome::NoFund : Outcome::TooFewFunds, {}};
}
