/*
 * Ranks funds by a formula's weights. rankingStatement scores each fund as the weighted sum of
 * nine summary columns, and shortHistoryStatement lists the funds that lack history for the
 * longest weighted period. rank runs both queries and keeps the results only when both succeed.
 * run adds the page cache, looks up the formula and then records it as the last used. fail clears
 * any partial result, so a Failed status never leaves stale rows behind.
 */
#include "WeightedScreening.h"

#include "FormulaStore.h"
#include "RateColumns.h"
#include "SummaryCache.h"
#include "ValueText.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

struct CategoryEntry {
    const char16_t* category;
    const char* clause;
};

// An unrecognised category name falls back to the first entry, whose clause matches every row.
const std::array<CategoryEntry, 5> Categories{{
    {u"合并筛选", " where 1=1 "},
    {u"选开放基金", " where fengbi = 2 "},
    {u"选封闭基金", " where fengbi = 1 "},
    {u"选债券基金", " where fengbi = 2  and leibie=3 "},
    {u"选货币基金", " where fengbi = 2  and leibie=4 "},
}};

// The score: every weighted column times its weight, the weights bound as ?1 to ?9.
const QString ScoreExpression =
    QStringLiteral("sannianrate * ?1 + zhourate * ?2  + yuerate * ?3  + sanyuerate * ?4 + liuyuerate * ?5  + "
                   "yinianrate * ?6 + ernianrate * ?7  + xiapu * ?8  + fongxian * ?9");

} // namespace

qint64 WeightedScreening::countFromText(const QString& text)
{
    const double count = leadingNumber(text.trimmed());
    // The negated comparison also catches NaN, so anything below 1 or not a number gives 0.
    if (!(count >= 1.0))
        return 0;
    // The count is clamped to the int maximum and rounded down, so "12.7" gives 12.
    return qint64(std::floor(std::min(count, double(std::numeric_limits<int>::max()))));
}

QString WeightedScreening::categoryClause(const QString& category)
{
    for (const CategoryEntry& entry : Categories) {
        if (category == QStringView(entry.category))
            return QString::fromLatin1(entry.clause);
    }
    return QString::fromLatin1(Categories.front().clause);
}

WeightedScreening::Period WeightedScreening::shortHistoryPeriod(const FormulaWeights& weights)
{
    // RateColumns runs from the shortest period to the longest, so the last weighted one decides.
    Period chosen;
    for (const RateColumn& rate : RateColumns) {
        // Columns with no weight pointer, or with a zero weight, are skipped. If only one year and
        // two years are weighted, two years wins because it comes later.
        if (rate.weight && weights.*rate.weight != 0.0)
            chosen = {QString::fromUtf16(rate.periodText), QString::fromLatin1(rate.missingClause)};
    }
    // With no weighted period, both text and clause are empty, and the short-history query then
    // lists every fund of the category.
    return chosen;
}

SqlStatement WeightedScreening::rankingStatement(const FormulaWeights& weights, const QString& category, qint64 count,
                                                 ScreenedTable table)
{
    const QString sql =
        QStringLiteral("select  code as 基金代码,name as 基金名,") + ScoreExpression +
        QStringLiteral(" as 总分,unitvalue as 单位净值,ernianxing as 星级评价,zhourate as 周增长率,yuerate as 月增长率,"
                       "sanyuerate as 三月增长率,liuyuerate as 六月增长率,yinianrate as 一年增长率,"
                       "ernianrate as 两年增长率,jinnianrate as 今年增长率,xianping as 风险评价,zongrate as 总回报  "
                       "FROM %1  ")
            .arg(screenedTableName(table)) +
        categoryClause(category) + QStringLiteral(" order by  ") + ScoreExpression +
        QStringLiteral("  desc,rowid desc  limit ?10");
    return {sql,
            {weights.sannianrate, weights.zhourate, weights.yuerate, weights.sanyuerate, weights.liuyuerate,
             weights.yinianrate, weights.ernianrate, weights.xiapu, weights.fongxian, count}};
}

SqlStatement WeightedScreening::shortHistoryStatement(const FormulaWeights& weights, const QString& category,
                                                      ScreenedTable table)
{
    const QString sql =
        QStringLiteral("select  code as 基金代码,name as 基金名,unitvalue as 单位净值,ernianxing as 星级评价,"
                       "zhourate as 周增长率,yuerate as 月增长率,sanyuerate as 三月增长率,liuyuerate as 六月增长率,"
                       "yinianrate as 一年增长率,ernianrate as 两年年化回报率,xianping as 风险评价,zongrate as 总回报,"
                       "jinnianrate as 今年回报  FROM %1   ")
            .arg(screenedTableName(table)) +
        categoryClause(category) + shortHistoryPeriod(weights).clause;
    return {sql, {}};
}

WeightedScreening::Status WeightedScreening::fail(const QString& error)
{
    // The result is cleared so that no half-filled ranking survives a failure.
    m_result = Result{};
    m_error = error;
    return Status::Failed;
}

WeightedScreening::Status WeightedScreening::rank(const FormulaWeights& weights, qint64 count, const QString& category)
{
    m_result = Result{};
    const SqlStatement ranking = rankingStatement(weights, category, count, m_table);
    auto rankingRows = m_db.query(ranking.sql, ranking.parameters);
    if (!rankingRows)
        return fail(m_db.errorString());
    const SqlStatement shortHistory = shortHistoryStatement(weights, category, m_table);
    auto shortHistoryRows = m_db.query(shortHistory.sql, shortHistory.parameters);
    if (!shortHistoryRows)
        return fail(m_db.errorString());
    // The results are moved in only after both queries have succeeded.
    m_result.ranking = std::move(*rankingRows);
    m_result.shortHistory = std::move(*shortHistoryRows);
    m_result.periodText = shortHistoryPeriod(weights).text;
    return Status::Done;
}

WeightedScreening::Status WeightedScreening::run(const QString& formulaName, qint64 count, const QString& category)
{
    m_result = Result{};
    // A refused cache setting aborts before any query runs.
    if (!holdSummaryInCache(m_db))
        return fail(m_db.errorString());
    FormulaStore formulas(m_db);
    FormulaWeights weights;
    const FormulaStore::Status found = formulas.find(formulaName, weights);
    if (found != FormulaStore::Status::Done && found != FormulaStore::Status::NotFound)
        return fail(formulas.errorString());
    // A failed rank returns before remembering, and fail has already cleared the result.
    if (found == FormulaStore::Status::Done && rank(weights, count, category) == Status::Failed)
        return Status::Failed;
    // Remembering is a write, done after the reading: another program's write lock (a download, a
    // restore) may make it fail, and that must not cost the user the ranking.
    if (!formulas.remember(formulaName))
        m_result.notRemembered = formulas.errorString();
    // A formula that was not found is still remembered, with an empty result and a FormulaNotFound
    // status.
    return found == FormulaStore::Status::Done ? Status::Done : Status::FormulaNotFound;
}
