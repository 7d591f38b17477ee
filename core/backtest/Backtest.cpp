/*
 * Plans and runs backtests of a screen at past dates. planOneDate and planSeries turn the asked
 * dates into a BacktestPlan whose dates, holds and toNext lists run in parallel. They refuse dates
 * after today and holds that end past the latest data. Backtest::runDate rebuilds the connection's
 * as-of table for one date, counts the rule's candidates in it, runs the weighted or 4433 screen
 * over it and measures the picks against their categories' medians with the stored range rates.
 * Every step of a date reads that one temporary table, so a date's runDate must finish before the
 * next build, and failures leave their text in m_error; summarize and growth then fold a series'
 * outcomes.
 */
#include "Backtest.h"

#include "AsOfTable.h"
#include "Database.h"
#include "RateColumns.h"
#include "ScreenedTable.h"
#include "WeightedScreening.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

// Plain average; nullopt for no values lets callers tell a missing figure from 0. {2, 4, 9} gives
// 5.
std::optional<double> mean(const std::vector<double>& values)
{
    if (values.empty())
        return std::nullopt;
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Of sorted values.
double median(const std::vector<double>& sorted)
{
    // The values must not be empty. An odd count takes the middle one ({1, 2, 3} gives 2); an even
    // count averages the two middle ones ({1, 2, 3, 4}: middle is 2, (2 + 3) / 2 = 2.5).
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

// One category's rates over a range, kept sorted so that the median and each pick's percentile can
// be read from them.
struct CategoryReturns {
    std::vector<double> sorted;
    double median = 0;
    double mean = 0;
};

// The as-of table holds open-end funds only (fengbi 2).
const QVariant OpenEndFund = 2;

} // namespace

QString BacktestPick::categoryName() const
{
    // The fengbi value is fixed to the open-end code because every row of the as-of table is
    // open-end; a leibie the rule does not know yields no category.
    const std::optional<Rule4433::Category> category = Rule4433::categoryOf(OpenEndFund, leibie);
    return category ? Rule4433::categoryName(*category) : QStringLiteral("未知");
}

QString BacktestRule::text() const
{
    // The weighted rule is named by formula, category text and top count; the 4433 rule by each
    // ticked period with its denominator, followed by its ticked categories.
    if (kind == Kind::Weighted) {
        return QStringLiteral("加权筛选法：公式 %1（%2，前 %3 名）").arg(formulaName, category).arg(top);
    }
    QStringList periods;
    for (int p = 0; p < Rule4433::PeriodCount; ++p) {
        if (choices.periods[p].ticked)
            periods.append(QStringLiteral("%1 1/%2").arg(Rule4433::periodName(Rule4433::Period(p)),
                                                         choices.periods[p].denominator));
    }
    return QStringLiteral("四四三三筛选法：%1；%2").arg(periods.join(QStringLiteral("，")), categoryText());
}

QString BacktestRule::categoryText() const
{
    if (kind == Kind::Weighted)
        return category;
    QStringList categories;
    for (int c = 0; c < Rule4433::CategoryCount; ++c) {
        if (choices.categories[c])
            categories.append(Rule4433::categoryName(Rule4433::Category(c)));
    }
    return categories.join(QStringLiteral("、"));
}

QList<QString> BacktestRule::usedColumns() const
{
    // This order is the order in which screen() reads the columns into each pick's asOfRates, so
    // the two lists stay aligned index by index.
    QList<QString> columns;
    if (kind == Kind::Weighted) {
        // Shortest period first, as asOfColumns() orders them.
        for (const RateColumn& rate : RateColumns) {
            // rate.weight is a pointer to a member of FormulaWeights; a column without one, or
            // whose weight is 0, plays no part in the formula and is left out.
            if (rate.weight && weights.*rate.weight != 0.0)
                columns.append(QString::fromLatin1(rate.column));
        }
        return columns;
    }
    // Rule4433::Period runs from the longest period to the shortest.
    for (int p = Rule4433::PeriodCount - 1; p >= 0; --p) {
        if (choices.periods[p].ticked)
            columns.append(Rule4433::rateColumn(Rule4433::Period(p)));
    }
    return columns;
}

// Collects each date's as-of ranges, holding range and to-next range, dropping repeats but keeping
// the order in which each range first appears, so a range two dates share is listed once.
QList<DateRange> BacktestPlan::ranges() const
{
    QList<DateRange> all;
    QSet<DateRange> seen;
    const auto add = [&](const DateRange& range) {
        if (!seen.contains(range)) {
            seen.insert(range);
            all.append(range);
        }
    };
    for (qsizetype i = 0; i < dates.size(); ++i) {
        for (const DateRange& range : asOfRanges(dates.at(i)))
            add(range);
        // holds and toNext run parallel to dates, so index i names the same date in all three
        // lists.
        add(holds.at(i));
        if (toNext.at(i))
            add(*toNext.at(i));
    }
    return all;
}

namespace {

QString futureRefusal(const QDate& day)
{
    return QStringLiteral("回测日期 %1 在今天之后，还没有它的数据。").arg(day.toString(Qt::ISODate));
}

} // namespace

BacktestPlan planOneDate(const QDate& day, HoldPeriod hold, const QDate& today, const QDate& latest)
{
    BacktestPlan plan;
    if (day > today) {
        plan.refusal = futureRefusal(day);
        return plan;
    }
    const DateRange range = holdingRange(day, hold, latest);
    // A hold that ends on or before the day measures nothing, so it is refused just like one
    // ending past the latest data.
    if (range.end > latest || range.end <= day) {
        plan.refusal =
            QStringLiteral("回测日期 %1 的持有期到 %2 才结束，最新数据只到 %3。")
                .arg(day.toString(Qt::ISODate), range.end.toString(Qt::ISODate), latest.toString(Qt::ISODate));
        return plan;
    }
    plan.dates = {day};
    plan.holds = {range};
    plan.toNext = {std::nullopt};
    return plan;
}

BacktestPlan planSeries(const QDate& from, const QDate& to, Spacing spacing, HoldPeriod hold, const QDate& today,
                        const QDate& latest)
{
    BacktestPlan plan;
    if (to > today) {
        plan.refusal = futureRefusal(to);
        return plan;
    }
    // Dates whose hold cannot be measured are skipped and counted in leftOut instead of refusing
    // the whole series.
    const QList<QDate> dates = seriesDates(from, to, spacing);
    for (qsizetype i = 0; i < dates.size(); ++i) {
        const DateRange range = holdingRange(dates.at(i), hold, latest);
        if (range.end > latest || range.end <= dates.at(i)) {
            ++plan.leftOut;
            continue;
        }
        // The next date comes from the series index i + 1, not from the kept dates, so it is the
        // series' following date even when that date is itself left out.
        const DateRange next{dates.at(i), seriesDate(from, spacing, int(i) + 1)};
        plan.dates.append(dates.at(i));
        plan.holds.append(range);
        // Where the range to the next date ends past the latest data, the growth picture has no
        // value for it and gets nullopt.
        plan.toNext.append(next.end <= latest ? std::optional<DateRange>(next) : std::nullopt);
    }
    // Refused only when every date was left out.
    if (plan.dates.isEmpty()) {
        plan.refusal = QStringLiteral("从 %1 到 %2 没有持有期在最新数据日期 %3 之前结束的回测日期。")
                           .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate), latest.toString(Qt::ISODate));
    }
    return plan;
}

std::optional<Backtest::Candidates> Backtest::countCandidates(const BacktestRule& rule)
{
    // Runs a single-value count; on failure it keeps the database's error text and yields nullopt.
    const auto count = [this](const SqlStatement& statement) -> std::optional<qint64> {
        const auto counted = m_db.query(statement.sql, statement.parameters);
        if (!counted) {
            m_error = m_db.errorString();
            return std::nullopt;
        }
        return counted->value(0, 0).toLongLong();
    };
    Candidates candidates;
    // The weighted screen ranks one category selection, so its candidates are the as-of funds
    // matching the category box's clause, with no per-category list.
    if (rule.kind == BacktestRule::Kind::Weighted) {
        const std::optional<qint64> funds =
            count({QStringLiteral("select count(*) from %1 ").arg(screenedTableName(ScreenedTable::AsOf)) +
                       WeightedScreening::categoryClause(rule.category),
                   {}});
        if (!funds)
            return std::nullopt;
        candidates.total = int(*funds);
        return candidates;
    }
    // With open-end (1000 funds) and stock (400) ticked, the total is 1000, not 1400. A closed-end
    // count is always added, since those funds lie outside the open-end category.
    const bool openEndTicked = rule.choices.categories[size_t(Rule4433::Category::OpenEnd)];
    for (int c = 0; c < Rule4433::CategoryCount; ++c) {
        if (!rule.choices.categories[c])
            continue;
        const auto category = Rule4433::Category(c);
        const std::optional<qint64> funds = count(Rule4433::candidateCountStatement(category, ScreenedTable::AsOf));
        if (!funds)
            return std::nullopt;
        candidates.perCategory.append({category, *funds});
        // The kinds of open-end fund lie within the open-end category: a fund is one candidate.
        const bool withinOpenEnd =
            openEndTicked && category != Rule4433::Category::OpenEnd && category != Rule4433::Category::ClosedEnd;
        if (!withinOpenEnd)
            candidates.total += int(*funds);
    }
    return candidates;
}

QString Backtest::tooFewFundsReason(const BacktestRule& rule, const QString& date, const Candidates& candidates)
{
    QStringList smaller;
    // For each counted category, the first ticked period whose denominator leaves a portion of
    // zero funds is named with the category's fund count. A category whose every portion is
    // positive is not listed.
    for (const auto& [category, funds] : candidates.perCategory) {
        for (int p = 0; p < Rule4433::PeriodCount; ++p) {
            const Rule4433::PeriodChoice& period = rule.choices.periods[p];
            if (period.ticked && Rule4433::portion(funds, period.denominator) == 0) {
                smaller.append(QStringLiteral("%1 %2 只，%3 1/%4")
                                   .arg(Rule4433::categoryName(category))
                                   .arg(funds)
                                   .arg(Rule4433::periodName(Rule4433::Period(p)), period.denominator));
                // One period is enough to explain a category, so each category appears at most
                // once.
                break;
            }
        }
    }
    return QStringLiteral("回测日期 %1 所选类别的基金都比分母少，选不出前 1/分母：%2。")
        .arg(date, smaller.join(QStringLiteral("；")));
}

std::optional<Backtest::Screened> Backtest::screen(const BacktestRule& rule, const QDate& day,
                                                   const Candidates& candidates)
{
    const QString date = day.toString(Qt::ISODate);
    Screened screened;
    QList<QPair<QString, QString>> picked; // code, name
    if (rule.kind == BacktestRule::Kind::Weighted) {
        // The as-of table fills xiapu and fongxian with 0 for every fund, so their weights are set
        // to 0 and the ranking rests on the rates alone.
        FormulaWeights weights = rule.weights;
        weights.xiapu = 0.0;
        weights.fongxian = 0.0;
        WeightedScreening screening(m_db, ScreenedTable::AsOf);
        // Any status other than Done stops the date with the screening's error text.
        if (screening.rank(weights, rule.top, rule.category) != WeightedScreening::Status::Done) {
            m_error = screening.errorString();
            return std::nullopt;
        }
        // Ranking rows start with code and name; the rest of each row is not used here.
        for (const QVariantList& row : screening.result().ranking.rows)
            picked.append({row.at(0).toString(), row.at(1).toString()});
    } else {
        Rule4433 screening(m_db, ScreenedTable::AsOf);
        const std::optional<Rule4433::Result> result = screening.run(rule.choices);
        if (!result) {
            m_error = screening.errorString();
            return std::nullopt;
        }
        switch (result->outcome) {
        // A bad denominator is a settings error and ends the run. Too few funds and no passing
        // fund are answers for this date that leave it without picks.
        case Rule4433::Outcome::BadDenominator:
            m_error = QStringLiteral("输入的分母不符合要求!");
            return std::nullopt;
        case Rule4433::Outcome::TooFewFunds:
            screened.noPickReason = tooFewFundsReason(rule, date, candidates);
            return screened;
        case Rule4433::Outcome::NoFund:
            screened.noPickReason =
                QStringLiteral("回测日期 %1 没有一只基金在勾选的每个期间都排进前 1/分母。").arg(date);
            return screened;
        case Rule4433::Outcome::Found:
            break;
        }
        for (const QVariantList& row : result->funds.rows)
            picked.append({row.at(0).toString(), row.at(1).toString()});
    }

    // The as-of table has no index: one pass over it serves every pick.
    QList<BacktestPick>& picks = screened.picks;
    QHash<QString, qsizetype> placeOf;
    for (const auto& [code, name] : picked) {
        // A fund of a kind of open-end fund passes twice when the open-end category is ticked too: it is
        // still one pick, measured once against its own category.
        if (placeOf.contains(code))
            continue;
        // placeOf maps each code to its index in picks, so the single table pass below can fill
        // the right pick.
        placeOf.insert(code, picks.size());
        // Placeholder pick: leibie and rates come from the table pass below, the measured figures
        // from measure().
        picks.append({code, name, 0, {}, {}, {}, {}, {}});
    }
    const QList<QString> columns = rule.usedColumns();
    QString select = QStringLiteral("select code, leibie");
    for (const QString& column : columns)
        select += QStringLiteral(", ") + column;
    select += QStringLiteral(" from %1").arg(screenedTableName(ScreenedTable::AsOf));
    // Each row of the as-of table is looked up by code and rows of funds not picked are skipped;
    // the rate columns start at index 2, after code and leibie.
    const bool read = m_db.forEachRow(select, {}, [&](const RowView& row) {
        const auto place = placeOf.constFind(QString::fromUtf8(row.text(0)));
        if (place == placeOf.constEnd())
            return;
        BacktestPick& pick = picks[*place];
        // leibie is read as a number and truncated to int, the key measure() groups categories by.
        pick.leibie = int(row.toDouble(1));
        for (int c = 0; c < columns.size(); ++c)
            pick.asOfRates.append(row.toDouble(c + 2));
    });
    if (!read) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    return screened;
}

std::optional<PeriodOutcome> Backtest::measure(QList<BacktestPick>& picks, const DateRange& range, bool keepPerPick)
{
    QHash<QString, double> returns;
    QHash<int, CategoryReturns> categories;
    // Reads the stored rate of every as-of fund over the range, not only the picks, because each
    // category's median is taken over all its funds. Funds without a rate row, or with a null
    // rate, do not appear.
    const bool read = m_db.forEachRow(
        QStringLiteral("select f.code, f.leibie, r.rate from %1 f join qujianb r on r.code=f.code "
                       "where r.qujian=(select id from qujiangengxin where sd=? and ed=?) and r.rate is not null")
            .arg(screenedTableName(ScreenedTable::AsOf)),
        {range.start.toString(Qt::ISODate), range.end.toString(Qt::ISODate)}, [&](const RowView& row) {
            const double rate = row.toDouble(2);
            returns.insert(QString::fromUtf8(row.text(0)), rate);
            // Grouped by the as-of table's leibie, the same field screen() stored in each pick, so
            // a pick that has a return finds its category here.
            categories[int(row.toDouble(1))].sorted.push_back(rate);
        });
    if (!read) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    // Every category here got at least one rate when it was created, so median and the
    // dereferenced mean both have values.
    for (CategoryReturns& category : categories) {
        std::sort(category.sorted.begin(), category.sorted.end());
        category.median = median(category.sorted);
        category.mean = *mean(category.sorted);
    }

    std::vector<double> pickReturns;
    std::vector<double> medians;
    std::vector<double> means;
    int hits = 0;
    // A pick without a rate over the range is left out of every figure, including the hit rate's
    // denominator.
    for (BacktestPick& pick : picks) {
        const auto found = returns.constFind(pick.code);
        if (found == returns.constEnd())
            continue;
        const CategoryReturns& category = categories[pick.leibie];
        pickReturns.push_back(*found);
        medians.push_back(category.median);
        means.push_back(category.mean);
        // A hit needs a return strictly above the median; a return equal to it counts as a miss.
        if (*found > category.median)
            ++hits;
        // The to-next pass only needs the period figures, so it leaves the per-pick holding
        // figures untouched.
        if (!keepPerPick)
            continue;
        pick.holdReturn = *found;
        pick.categoryMedian = category.median;
        pick.excess = *found - category.median;
        // lower_bound counts the category's funds below the pick, and dividing by the others
        // excludes the pick itself. With sorted {1, 2, 3, 4} and a pick of 3, 2 below over 3
        // others gives 66.7. A category of one fund leaves percentile nullopt.
        const auto below = std::lower_bound(category.sorted.begin(), category.sorted.end(), *found);
        const size_t others = category.sorted.size() - 1;
        if (others > 0)
            pick.percentile = 100.0 * double(below - category.sorted.begin()) / double(others);
    }
    PeriodOutcome outcome;
    // No pick had a return, so every figure stays nullopt.
    if (pickReturns.empty())
        return outcome;
    outcome.pickMean = mean(pickReturns);
    outcome.categoryMedian = mean(medians);
    outcome.categoryMean = mean(means);
    // The mean pick return less the mean of the picks' category medians, each pick weighting its
    // own category. Picks of 5 and 3 over medians 2 and 4 give 4 - 3 = 1.
    outcome.excess = *outcome.pickMean - *outcome.categoryMedian;
    outcome.hitRate = 100.0 * hits / double(pickReturns.size());
    return outcome;
}

std::optional<DateOutcome> Backtest::runDate(const BacktestRule& rule, const QDate& day, const DateRange& hold,
                                             const std::optional<DateRange>& toNext)
{
    m_error.clear();
    AsOfTable table(m_db);
    // The table must be built before countCandidates and screen, which both query it. A failed
    // build skips hasRates, and either failure leaves the table's error text.
    const std::optional<bool> rates = table.build(day) ? table.hasRates() : std::nullopt;
    if (!rates) {
        m_error = table.errorString();
        return std::nullopt;
    }
    const std::optional<Candidates> candidates = countCandidates(rule);
    if (!candidates)
        return std::nullopt;
    DateOutcome outcome;
    outcome.date = day;
    outcome.hold = hold;
    outcome.candidates = candidates->total;
    const QString date = day.toString(Qt::ISODate);
    QList<BacktestPick> picks;
    // A screen over figures that are all missing would still rank the funds, by nothing.
    if (!*rates) {
        outcome.noPickReason = QStringLiteral("回测日期 %1 早于排行服务的数据：那天没有一只基金有增长率。").arg(date);
    } else if (candidates->total == 0) {
        const QString categories = rule.categoryText();
        outcome.noPickReason = categories.isEmpty()
                                   ? QStringLiteral("回测日期 %1 没有要筛选的类别：一个类别也没有勾选。").arg(date)
                                   : QStringLiteral("回测日期 %1 所选的类别（%2）中没有基金。").arg(date, categories);
    } else {
        std::optional<Screened> screened = screen(rule, day, *candidates);
        if (!screened)
            return std::nullopt;
        picks = std::move(screened->picks);
        outcome.noPickReason = screened->noPickReason;
    }
    // nextDate is set even without picks, so growth can place the end of the series.
    if (toNext)
        outcome.nextDate = toNext->end;
    // Without a pick there is nothing to measure, and the date holds cash until the next one.
    if (picks.isEmpty()) {
        // An empty PeriodOutcome has no pickMean, which growth() reads as holding cash.
        if (toNext)
            outcome.toNextDate = PeriodOutcome{};
        return outcome;
    }
    // The holding pass keeps per-pick figures; the to-next pass runs on the same picks without
    // overwriting them.
    std::optional<PeriodOutcome> held = measure(picks, hold, true);
    if (!held)
        return std::nullopt;
    outcome.outcome = *held;
    if (toNext) {
        outcome.toNextDate = measure(picks, *toNext, false);
        if (!outcome.toNextDate)
            return std::nullopt;
    }
    outcome.picks = std::move(picks);
    return outcome;
}

// Dates without an excess (no picks, or none with a return) are skipped in every figure. Ties on
// worst and best keep the earlier date because the comparisons are strict.
SeriesSummary Backtest::summarize(const QList<DateOutcome>& outcomes, int leftOut)
{
    SeriesSummary summary;
    summary.leftOut = leftOut;
    std::vector<double> excesses;
    std::vector<double> hitRates;
    int positive = 0;
    std::optional<double> worst;
    std::optional<double> best;
    for (const DateOutcome& date : outcomes) {
        if (!date.outcome.excess)
            continue;
        const double excess = *date.outcome.excess;
        excesses.push_back(excess);
        // measure() sets hitRate whenever it sets excess, so this dereference has a value.
        hitRates.push_back(*date.outcome.hitRate);
        if (excess > 0)
            ++positive;
        if (!worst || excess < *worst) {
            worst = excess;
            summary.worstDate = date.date;
        }
        if (!best || excess > *best) {
            best = excess;
            summary.bestDate = date.date;
        }
    }
    summary.meanExcess = mean(excesses);
    summary.meanHitRate = mean(hitRates);
    // positiveShare stays nullopt when no date has an excess, as the two means do.
    if (!excesses.empty())
        summary.positiveShare = 100.0 * positive / double(excesses.size());
    return summary;
}

// Compounds the percent returns up to each next date. Starting from 1, a pickMean of 5 and then -2
// gives 1.05 and then 1.029.
QList<GrowthPoint> Backtest::growth(const QList<DateOutcome>& outcomes)
{
    QList<GrowthPoint> points;
    GrowthPoint grown;
    for (const DateOutcome& outcome : outcomes) {
        grown.date = outcome.date;
        // Each point records the value on arriving at the date, before that date's own spacing is
        // applied.
        points.append(grown);
        // A date without a to-next range ends the picture at that date, without the closing point
        // added below.
        if (!outcome.toNextDate)
            return points;
        // A date without a pick holds cash until the next one.
        if (outcome.toNextDate->pickMean) {
            grown.picks *= 1.0 + *outcome.toNextDate->pickMean / 100.0;
            grown.median *= 1.0 + *outcome.toNextDate->categoryMedian / 100.0;
        }
    }
    // The last period's end, when the data reaches it.
    if (!outcomes.isEmpty()) {
        // Reached only when every date had a to-next range, so the last date's nextDate is valid.
        grown.date = outcomes.constLast().nextDate;
        points.append(grown);
    }
    return points;
}
