#pragma once

#include "DateRange.h"
#include "FormulaWeights.h"
#include "Rule4433.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Database;

// The screen a backtest runs, with the settings of the window it was started from.
struct BacktestRule {
    enum class Kind { Weighted, Rule4433 };
    Kind kind = Kind::Rule4433;

    // The weighted screening: the formula's name and weights, the category box's text and how many of
    // the ranking are picked (1 to 100). Sharpe and risk figures do not exist for past days: their
    // weights count as 0.
    QString formulaName;
    FormulaWeights weights;
    QString category = QStringLiteral("合并筛选");
    int top = 10;
    static constexpr int MaximumTop = 100;

    // The 4433 rule: every fund that passes is picked.
    Rule4433::Choices choices = Rule4433::Choices::initial();

    // How the window names the rule, such as "加权筛选法：公式 稳健（合并筛选，前 10 名）".
    QString text() const;
    // The categories it screens: the category box's text, or the 4433 rule's ticked categories
    // ("股票基金、配置基金").
    QString categoryText() const;
    // The summary columns of the rates the rule looks at, shortest period first.
    QList<QString> usedColumns() const;
};

// One fund a backtest picked on a date and how it did over the holding period.
struct BacktestPick {
    QString code;
    QString name;
    int leibie = 0;
    // The rates of usedColumns() as they stood on the date.
    QList<double> asOfRates;
    // Return over the holding period in percent, the median of its category, the difference, and the
    // share of the category's other funds it beat; nullopt where the service has no value.
    std::optional<double> holdReturn;
    std::optional<double> categoryMedian;
    std::optional<double> excess;
    std::optional<double> percentile;

    // The name of the category it was measured in, as the 4433 rule names it ("股票基金"); "未知" for a
    // category the summary does not know, which a damaged range record can carry.
    QString categoryName() const;
};

// Statistics of the picks over one period: their mean return, the medians and means of their
// categories averaged over the picks, the excess of the mean over the median, and the share of picks
// above their category's median (all in percent). nullopt when no pick has a return.
struct PeriodOutcome {
    std::optional<double> pickMean;
    std::optional<double> categoryMedian;
    std::optional<double> categoryMean;
    std::optional<double> excess;
    std::optional<double> hitRate;
};

// What the screen picked on one date and how the picks did.
struct DateOutcome {
    QDate date;
    DateRange hold;
    // Funds of the categories the screen looks at that had started on the date: its candidates.
    int candidates = 0;
    QList<BacktestPick> picks;
    // Why the screen picked no fund, naming the date: no fund of its categories, every category smaller
    // than a denominator, no fund passing every period, or a date before the service's data. Empty when
    // it picked some.
    QString noPickReason;
    PeriodOutcome outcome;
    // The same picks over the spacing of a series (to the next date), for the growth picture; nullopt
    // for one date, or when the next date lies beyond the data.
    std::optional<PeriodOutcome> toNextDate;
    // The end of that spacing: the series' next date.
    QDate nextDate;
};

// A series in a few figures: the mean excess, the share of dates with a positive excess, the mean hit
// rate, the worst and best dates by excess, and how many dates were left out because their holding
// period ends after the latest data date.
struct SeriesSummary {
    std::optional<double> meanExcess;
    std::optional<double> positiveShare;
    std::optional<double> meanHitRate;
    QDate worstDate;
    QDate bestDate;
    int leftOut = 0;
};

// One point of a series' growth picture: what 1 invested in the picks, and 1 in their categories' median,
// had grown to by the date.
struct GrowthPoint {
    QDate date;
    double picks = 1.0;
    double median = 1.0;
};

// What every backtest's reader must know: the service lists only the funds alive today.
inline const QString SurvivorshipNote =
    QStringLiteral("排行服务只列出今天还在的基金：回测日期以后清盘、合并的基金不在其中，结果偏乐观。");

// Which dates a backtest runs and which ranges they need.
struct BacktestPlan {
    QList<QDate> dates;
    QList<DateRange> holds;
    // The range from each date to the next one, for the growth picture of a series; invalid where the
    // next date's range ends after the latest data date, or for one date.
    QList<std::optional<DateRange>> toNext;
    int leftOut = 0;
    // Why nothing can be run, naming the date; empty when the plan stands.
    QString refusal;

    // Every range the dates need, each once.
    QList<DateRange> ranges() const;
};

// One date: refused when it lies after today, or when its holding period ends after the latest data date.
BacktestPlan planOneDate(const QDate& day, HoldPeriod hold, const QDate& today, const QDate& latest);
// A series: the dates whose holding period ends after the latest data date are left out and counted;
// refused when a date lies after today or no date remains.
BacktestPlan planSeries(const QDate& from, const QDate& to, Spacing spacing, HoldPeriod hold, const QDate& today,
                        const QDate& latest);

// Runs a screen at past dates over the stored ranges: builds the as-of table, runs the screen's own
// logic over it, and measures the picks over the holding period against their categories.
class Backtest
{
public:
    explicit Backtest(Database& db) : m_db(db) {}

    // Every range of the date must be stored. nullopt and errorString() when a query failed or the
    // screen refused its settings.
    std::optional<DateOutcome> runDate(const BacktestRule& rule, const QDate& day, const DateRange& hold,
                                       const std::optional<DateRange>& toNext = std::nullopt);
    QString errorString() const { return m_error; }

    static SeriesSummary summarize(const QList<DateOutcome>& outcomes, int leftOut);
    // The growth of 1 from each date to the next, starting at 1 on the first date and ending at the last
    // date's next one. A date without picks holds cash until the next one; the picture stops at the first
    // date whose spacing lies beyond the data.
    static QList<GrowthPoint> growth(const QList<DateOutcome>& outcomes);

private:
    // The candidates of the rule in the as-of table: in all, and per ticked category of the 4433 rule.
    struct Candidates {
        int total = 0;
        QList<QPair<Rule4433::Category, qint64>> perCategory;
    };
    // The funds the screen picked, or why it picked none.
    struct Screened {
        QList<BacktestPick> picks;
        QString noPickReason;
    };

    std::optional<Candidates> countCandidates(const BacktestRule& rule);
    std::optional<Screened> screen(const BacktestRule& rule, const QDate& day, const Candidates& candidates);
    // Why the 4433 rule found every ticked category smaller than a denominator, naming them.
    static QString tooFewFundsReason(const BacktestRule& rule, const QString& date, const Candidates& candidates);
    std::optional<PeriodOutcome> measure(QList<BacktestPick>& picks, const DateRange& range, bool keepPerPick);

    Database& m_db;
    QString m_error;
};
