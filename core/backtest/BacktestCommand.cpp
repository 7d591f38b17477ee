#include "BacktestCommand.h"

#include "BacktestRun.h"
#include "Database.h"
#include "FormulaStore.h"
#include "ScreenArguments.h"
#include "TableText.h"
#include "ValueText.h"

#include <QEventLoop>
#include <QHash>
#include <QTextStream>

namespace BacktestCommand {

namespace {

static_assert(ScreenArguments::Screen::MaximumTop == BacktestRule::MaximumTop);

QString rate(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 4) : QString();
}

QString percent(const std::optional<double>& value)
{
    return percentText(value, QStringLiteral("-"));
}

Parsed refuse(const QString& error)
{
    return Parsed{std::nullopt, error};
}

} // namespace

QString usage()
{
    return QStringLiteral("用法：quillmere backtest --rule 4433 [--periods 2y:4,1y:4,6m:3,3m:3,1m:3] [--categories "
                          "stock,allocation]\n"
                          "                         | --rule weighted --formula 公式名 [--top N]\n"
                          "                         --date YYYY-MM-DD | --from YYYY-MM-DD --to YYYY-MM-DD --every "
                          "month|quarter|half|year\n"
                          "                         --hold 3m|6m|1y|now [--csv 文件]\n") +
           ScreenArguments::screenOptionsUsage();
}

Parsed parse(const QStringList& arguments)
{
    const ScreenArguments::Options values = ScreenArguments::readOptions(
        arguments,
        {QStringLiteral("--rule"), QStringLiteral("--periods"), QStringLiteral("--categories"),
         QStringLiteral("--formula"), QStringLiteral("--top"), QStringLiteral("--date"), QStringLiteral("--from"),
         QStringLiteral("--to"), QStringLiteral("--every"), QStringLiteral("--hold"), QStringLiteral("--csv")});
    if (!values.error.isEmpty())
        return refuse(values.error);
    const ScreenArguments::ParsedScreen screen = ScreenArguments::readScreen(values);
    if (!screen.screen)
        return refuse(screen.error);

    Options options;
    if (screen.screen->rule == ScreenArguments::Screen::Rule::Weighted) {
        options.rule.kind = BacktestRule::Kind::Weighted;
        options.rule.formulaName = screen.screen->formulaName;
        options.rule.top = screen.screen->top;
        if (options.rule.formulaName.isEmpty())
            return refuse(QStringLiteral("加权筛选法要用 --formula 给出公式名"));
    } else {
        options.rule.kind = BacktestRule::Kind::Rule4433;
        options.rule.choices = screen.screen->choices;
    }

    options.series = values.has(QStringLiteral("--from")) || values.has(QStringLiteral("--to")) ||
                     values.has(QStringLiteral("--every"));
    if (options.series == values.has(QStringLiteral("--date")))
        return refuse(QStringLiteral("要么给 --date，要么给 --from、--to 和 --every"));
    if (options.series) {
        options.from = ScreenArguments::dateOf(values.value(QStringLiteral("--from")));
        options.to = ScreenArguments::dateOf(values.value(QStringLiteral("--to")));
        if (!options.from.isValid() || !options.to.isValid() || options.from > options.to)
            return refuse(QStringLiteral("--from 和 --to 必须是 YYYY-MM-DD 格式的日期，且 --from 不晚于 --to"));
        const QHash<QString, Spacing> spacings{{QStringLiteral("month"), Spacing::Month},
                                               {QStringLiteral("quarter"), Spacing::Quarter},
                                               {QStringLiteral("half"), Spacing::HalfYear},
                                               {QStringLiteral("year"), Spacing::Year}};
        const QString every = values.value(QStringLiteral("--every"));
        if (!spacings.contains(every))
            return refuse(QStringLiteral("--every 必须是 month、quarter、half 或 year"));
        options.spacing = spacings.value(every);
    } else {
        options.date = ScreenArguments::dateOf(values.value(QStringLiteral("--date")));
        if (!options.date.isValid())
            return refuse(QStringLiteral("--date 必须是 YYYY-MM-DD 格式的日期"));
    }
    const QHash<QString, HoldPeriod> holds{{QStringLiteral("3m"), HoldPeriod::ThreeMonths},
                                           {QStringLiteral("6m"), HoldPeriod::SixMonths},
                                           {QStringLiteral("1y"), HoldPeriod::OneYear},
                                           {QStringLiteral("now"), HoldPeriod::UntilLatest}};
    const QString hold = values.value(QStringLiteral("--hold"));
    if (!holds.contains(hold))
        return refuse(QStringLiteral("--hold 必须是 3m、6m、1y 或 now"));
    options.hold = holds.value(hold);
    options.csvPath = values.value(QStringLiteral("--csv"));
    return Parsed{options, QString()};
}

QString dateLine(const DateOutcome& outcome)
{
    const PeriodOutcome& o = outcome.outcome;
    const QString line =
        QStringLiteral("%1  持有期 %2  候选 %3  入选 %4  入选均值 %5  同类中位数 %6  超额 %7  胜率 %8")
            .arg(outcome.date.toString(Qt::ISODate), outcome.hold.text())
            .arg(outcome.candidates)
            .arg(outcome.picks.size())
            .arg(percent(o.pickMean), percent(o.categoryMedian), percent(o.excess), percent(o.hitRate));
    return outcome.noPickReason.isEmpty() ? line : line + QStringLiteral("  ") + outcome.noPickReason;
}

QString summaryLine(const SeriesSummary& summary, int dates)
{
    return QStringLiteral(
               "共 %1 个日期（%2 个因持有期超出最新数据而略去）  平均超额 %3  超额为正的日期 %4  平均胜率 %5  "
               "最差 %6  最好 %7")
        .arg(dates)
        .arg(summary.leftOut)
        .arg(percent(summary.meanExcess), percent(summary.positiveShare), percent(summary.meanHitRate),
             summary.worstDate.toString(Qt::ISODate), summary.bestDate.toString(Qt::ISODate));
}

QList<QStringList> csvRows(const QList<DateOutcome>& outcomes)
{
    QList<QStringList> rows{QStringLiteral("日期,基金代码,基金名称,类别,持有期起,持有期止,持有期收益(%),同类中位数(%),"
                                           "超额收益(%),同类百分位(%)")
                                .split(QLatin1Char(','))};
    for (const DateOutcome& outcome : outcomes) {
        for (const BacktestPick& pick : outcome.picks) {
            rows.append({outcome.date.toString(Qt::ISODate), pick.code, pick.name, pick.categoryName(),
                         outcome.hold.start.toString(Qt::ISODate), outcome.hold.end.toString(Qt::ISODate),
                         rate(pick.holdReturn), rate(pick.categoryMedian), rate(pick.excess), rate(pick.percentile)});
        }
    }
    return rows;
}

int run(const QStringList& arguments, const Settings& settings, QTextStream& out, QTextStream& err)
{
    const Parsed parsed = parse(arguments);
    if (!parsed.options) {
        err << parsed.error << '\n' << usage();
        return BadArguments;
    }
    Options options = *parsed.options;

    std::optional<DataDates> dates;
    {
        Database db;
        if (!ScreenArguments::openDatabase(db, settings, err))
            return Failed;
        if (options.rule.kind == BacktestRule::Kind::Weighted) {
            FormulaStore formulas(db);
            const FormulaStore::Status found = formulas.find(options.rule.formulaName, options.rule.weights);
            if (found == FormulaStore::Status::NotFound) {
                err << QStringLiteral("没有名为 %1 的公式。").arg(options.rule.formulaName) << '\n' << usage();
                return BadArguments;
            }
            if (found != FormulaStore::Status::Done) {
                err << formulas.errorString() << '\n';
                return Failed;
            }
        }
        dates = readDataDates(db, QDate::currentDate());
        if (!dates) {
            err << db.errorString() << '\n';
            return Failed;
        }
    }
    const QDate today = QDate::currentDate();
    const BacktestPlan plan =
        options.series ? planSeries(options.from, options.to, options.spacing, options.hold, today, dates->latest)
                       : planOneDate(options.date, options.hold, today, dates->latest);
    if (!plan.refusal.isEmpty()) {
        err << plan.refusal << '\n' << usage();
        return BadArguments;
    }

    BacktestRun backtest(settings);
    QEventLoop loop;
    BacktestResult result;
    QObject::connect(&backtest, &BacktestRun::finished, &loop, [&](const BacktestResult& finished) {
        result = finished;
        loop.quit();
    });
    backtest.start(options.rule, plan);
    if (backtest.isRunning())
        loop.exec();
    if (result.malformed > 0)
        err << QStringLiteral("排行服务有 %1 条基金数据的格式不对，没有用。").arg(result.malformed) << '\n';
    if (!result.error.isEmpty()) {
        err << result.error << '\n';
        return result.fetchFailed ? FetchFailed : Failed;
    }
    for (const DateOutcome& outcome : result.outcomes)
        out << dateLine(outcome) << '\n';
    if (options.series)
        out << summaryLine(result.summary, int(result.outcomes.size())) << '\n';
    out.flush();
    if (!options.csvPath.isEmpty()) {
        const QString failure = writeWholeFile(options.csvPath, csvBytes(csvRows(result.outcomes)));
        if (!failure.isEmpty()) {
            err << notWrittenText(options.csvPath, failure) << '\n';
            return Failed;
        }
    }
    return Done;
}

} // namespace BacktestCommand
