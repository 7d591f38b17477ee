/*
 * Reads a backtest's command line and runs it without the window. parse() fills Options through
 * readers in a fixed order: the screen, then either a comparison's train and test ranges or a
 * run's dates, then following, then spacing and hold, and the first refusal ends it. run() opens
 * the database only to look up a named formula's weights and the data dates. It then hands a plan
 * to runComparison, runFollow or its own single-date or series path. Each path runs a BacktestRun
 * to its end in a local event loop, prints lines on out, may write rows to a CSV file, and returns
 * an exit code.
 */
#include "BacktestCommand.h"

#include "BacktestRun.h"
#include "Database.h"
#include "FormulaStore.h"
#include "ScreenArguments.h"
#include "TableText.h"
#include "ValueText.h"

#include <QEventLoop>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>
#include <tuple>

namespace BacktestCommand {

namespace {

// The argument parser and the rule must agree on the largest top, so that a --top the parser
// accepts is one the rule allows.
static_assert(ScreenArguments::Screen::MaximumTop == BacktestRule::MaximumTop);

// Four decimals for the CSV, with an empty cell where the figure is missing.
QString rate(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 4) : QString();
}

// Missing figures show as "-" in the printed lines.
QString percent(const std::optional<double>& value)
{
    return percentText(value, QStringLiteral("-"));
}

// A Parsed without options carries only the reason for the refusal.
Parsed refuse(const QString& error)
{
    return Parsed{std::nullopt, error};
}

} // namespace

// The command's own usage followed by the shared screen options' help, printed after every refusal
// of the arguments.
QString usage()
{
    return QStringLiteral(
               "用法：quillmere backtest --rule 4433 [--periods 2y:4,1y:4,6m:3,3m:3,1m:3] [--categories "
               "stock,allocation]\n"
               "                         | --rule weighted --formula 公式名|--weights [top:10,]zhou:0,yinian:1 "
               "[--top N]\n"
               "                         --date YYYY-MM-DD | --from YYYY-MM-DD --to YYYY-MM-DD --every "
               "month|quarter|half|year\n"
               "                         | --train 起..止 --test 起..止 --every ... [--vary 设置]\n"
               "                         | --from ... --to ... --every ... --follow --benchmark 代码 [--fees "
               "0.15,0.5]\n"
               "                         --hold 3m|6m|1y|now [--csv 文件]\n") +
           ScreenArguments::screenOptionsUsage() +
           QStringLiteral("  --weights   加权筛选法的权重：zhou yue sanyue liuyue yinian ernian sannian，可带 top\n"
                          "  --train, --test 设置比较的样本内和样本外日期，如 2018-03-31..2021-12-31，不可重叠\n"
                          "  --vary      比较的设置：4433 如 2y:3-5,1y:3-5,6m:2-4（off 不勾选），"
                          "加权如 top:10,20;zhou:0,5,15，最多 10000 个\n"
                          "  --follow    跟随入选基金：卖出落选的，等额买入新入选的，只对成交部分收费\n"
                          "  --fees      申购费率,赎回费率（百分数，默认 0.15,0.5）；--benchmark 基准基金代码\n");
}

namespace {

// Option names used both in the list passed to readOptions and in the checks, so both use the same
// spelling.
const QString RuleOption = QStringLiteral("--rule");
const QString FormulaOption = QStringLiteral("--formula");
const QString WeightsOption = QStringLiteral("--weights");
const QString TrainOption = QStringLiteral("--train");
const QString TestOption = QStringLiteral("--test");
const QString VaryOption = QStringLiteral("--vary");
const QString FollowFlag = QStringLiteral("--follow");
const QString FeesOption = QStringLiteral("--fees");
const QString BenchmarkOption = QStringLiteral("--benchmark");

// The screen of the options into `options`; the reason when they are refused.
QString readRule(const ScreenArguments::Options& values, Options& options)
{
    // The shared screen reader validates the screen options first, and its refusal is returned
    // unchanged.
    const ScreenArguments::ParsedScreen screen = ScreenArguments::readScreen(values);
    if (!screen.screen)
        return screen.error;
    if (screen.screen->rule == ScreenArguments::Screen::Rule::Rule4433) {
        // Weights belong only to the weighted rule, so they are refused with the 4433 rule instead
        // of ignored.
        if (values.has(WeightsOption))
            return QStringLiteral("--weights 只用于 --rule weighted");
        options.rule.kind = BacktestRule::Kind::Rule4433;
        options.rule.choices = screen.screen->choices;
        return {};
    }
    options.rule.kind = BacktestRule::Kind::Weighted;
    options.rule.formulaName = screen.screen->formulaName;
    options.rule.top = screen.screen->top;
    // Exactly one of --formula and --weights is allowed: equal truth values mean both or neither
    // was given.
    if (values.has(WeightsOption) == !options.rule.formulaName.isEmpty())
        return QStringLiteral("加权筛选法要用 --formula 给出公式名，或用 --weights 给出权重（只给一个）");
    if (values.has(WeightsOption)) {
        const std::optional<SettingVariation::WeightedSetting> weighted =
            SettingVariation::weightsOf(values.value(WeightsOption));
        if (!weighted)
            return QStringLiteral("--weights 的写法是 top:10,zhou:0,yinian:1（top 可不给；期间：权重，期间是 zhou yue "
                                  "sanyue liuyue yinian ernian sannian）");
        // A top inside --weights and a --top option would conflict, so only one may be given; with
        // neither, the screen's top stays.
        if (weighted->top && values.has(QStringLiteral("--top")))
            return QStringLiteral("--top 和 --weights 里的 top 只给一个");
        options.rule.weights = weighted->weights;
        options.rule.top = weighted->top.value_or(options.rule.top);
        // The weights text is kept as the formula name, so the rule's text shows the weights it
        // ran with.
        options.rule.formulaName = values.value(WeightsOption);
        // weightsGiven tells run() not to look the formula up in the store.
        options.weightsGiven = true;
    }
    return {};
}

// "2018-03-31..2021-12-31" as a first and a last date; the reason when it is no such range.
QString readRange(const ScreenArguments::Options& values, const QString& option, QDate& from, QDate& to)
{
    // Exactly two parts are needed, so "a..b..c" or a lone date is refused; the order of the two
    // ends is checked later, by comparisonRangesRefusal.
    const QStringList ends = values.value(option).split(QStringLiteral(".."));
    from = ends.size() == 2 ? ScreenArguments::dateOf(ends.at(0).trimmed()) : QDate();
    to = ends.size() == 2 ? ScreenArguments::dateOf(ends.at(1).trimmed()) : QDate();
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("%1 的写法是 YYYY-MM-DD..YYYY-MM-DD").arg(option);
    return {};
}

QString readComparison(const ScreenArguments::Options& values, Options& options)
{
    // Set first, since readSpacingAndHold reads --every for a comparison as it does for a series.
    options.compare = true;
    if (values.has(QStringLiteral("--date")) || values.has(QStringLiteral("--from")) ||
        values.has(QStringLiteral("--to")))
        return QStringLiteral("设置比较用 --train 和 --test，不用 --date、--from 或 --to");
    if (!values.has(TrainOption) || !values.has(TestOption))
        return QStringLiteral("设置比较要同时给出 --train 和 --test");
    QString refused = readRange(values, TrainOption, options.trainFrom, options.trainTo);
    if (refused.isEmpty())
        refused = readRange(values, TestOption, options.testFrom, options.testTo);
    if (refused.isEmpty())
        refused = comparisonRangesRefusal(options.trainFrom, options.trainTo, options.testFrom, options.testTo);
    if (!refused.isEmpty())
        return refused;
    options.vary = values.value(VaryOption);
    // --vary is tried here only to refuse bad text before anything runs; runComparison builds the
    // settings again from the same text.
    if (values.has(VaryOption)) {
        // The formula's own weights are read later; what may vary does not depend on them.
        const SettingVariation::Settings varied = SettingVariation::vary(options.rule, options.vary);
        if (!varied.error.isEmpty())
            return varied.error;
    }
    return {};
}

QString readDates(const ScreenArguments::Options& values, Options& options)
{
    // Either --from or --to asks for a series. Giving one of them together with --date, or giving
    // none of the three, makes the two truth values equal and is refused.
    options.series = values.has(QStringLiteral("--from")) || values.has(QStringLiteral("--to"));
    if (options.series == values.has(QStringLiteral("--date")))
        return QStringLiteral("要么给 --date，要么给 --from、--to 和 --every");
    if (options.series) {
        options.from = ScreenArguments::dateOf(values.value(QStringLiteral("--from")));
        options.to = ScreenArguments::dateOf(values.value(QStringLiteral("--to")));
        // An invalid or missing date or a reversed range is refused here; a missing --every is
        // left to readSpacingAndHold.
        if (!options.from.isValid() || !options.to.isValid() || options.from > options.to)
            return QStringLiteral("--from 和 --to 必须是 YYYY-MM-DD 格式的日期，且 --from 不晚于 --to");
    } else {
        options.date = ScreenArguments::dateOf(values.value(QStringLiteral("--date")));
        if (!options.date.isValid())
            return QStringLiteral("--date 必须是 YYYY-MM-DD 格式的日期");
        // A single date takes no spacing, so --every beside --date is refused.
        if (values.has(QStringLiteral("--every")))
            return QStringLiteral("要么给 --date，要么给 --from、--to 和 --every");
    }
    return {};
}

QString readFollow(const ScreenArguments::Options& values, Options& options)
{
    // Fees and a benchmark have no use outside following, so they are refused rather than ignored.
    if (!options.follow) {
        if (values.has(FeesOption) || values.has(BenchmarkOption))
            return QStringLiteral("--fees 和 --benchmark 只用于 --follow");
        return {};
    }
    // Following trades from date to date, so it needs a series.
    if (!options.series)
        return QStringLiteral("跟随要用 --from、--to 和 --every 给出一串日期");
    options.benchmark = values.value(BenchmarkOption).trimmed();
    if (options.benchmark.isEmpty())
        return QStringLiteral("跟随要用 --benchmark 给出基准基金的代码");
    if (values.has(FeesOption)) {
        // The pattern is two non-negative decimals with a comma between them and nothing else, and
        // each must stay below 100 percent. So 0.15,0.5 passes, while 0.15 alone or 100,0 is
        // refused.
        static const QRegularExpression fees(QStringLiteral("\\A([0-9]+(\\.[0-9]+)?),([0-9]+(\\.[0-9]+)?)\\z"));
        const QRegularExpressionMatch match = fees.match(values.value(FeesOption).trimmed());
        options.fees = {match.captured(1).toDouble(), match.captured(3).toDouble()};
        if (!match.hasMatch() || options.fees.purchase >= 100 || options.fees.redemption >= 100)
            return QStringLiteral("--fees 的写法是 申购费率,赎回费率（百分数，如 0.15,0.5）");
    }
    return {};
}

QString readSpacingAndHold(const ScreenArguments::Options& values, Options& options)
{
    // A single date needs no spacing. A series or comparison must name one of the four, and a
    // missing --every reads as empty and is refused.
    if (options.series || options.compare) {
        const QHash<QString, Spacing> spacings{{QStringLiteral("month"), Spacing::Month},
                                               {QStringLiteral("quarter"), Spacing::Quarter},
                                               {QStringLiteral("half"), Spacing::HalfYear},
                                               {QStringLiteral("year"), Spacing::Year}};
        const QString every = values.value(QStringLiteral("--every"));
        if (!spacings.contains(every))
            return QStringLiteral("--every 必须是 month、quarter、half 或 year");
        options.spacing = spacings.value(every);
    }
    // The holding period is required in every mode.
    const QHash<QString, HoldPeriod> holds{{QStringLiteral("3m"), HoldPeriod::ThreeMonths},
                                           {QStringLiteral("6m"), HoldPeriod::SixMonths},
                                           {QStringLiteral("1y"), HoldPeriod::OneYear},
                                           {QStringLiteral("now"), HoldPeriod::UntilLatest}};
    const QString hold = values.value(QStringLiteral("--hold"));
    if (!holds.contains(hold))
        return QStringLiteral("--hold 必须是 3m、6m、1y 或 now");
    options.hold = holds.value(hold);
    return {};
}

} // namespace

QString comparisonRangesRefusal(const QDate& trainFrom, const QDate& trainTo, const QDate& testFrom,
                                const QDate& testTo)
{
    // Each range's order is checked first, and a refusal names the option it came from.
    for (const auto& [option, from, to] :
         {std::tuple{&TrainOption, trainFrom, trainTo}, std::tuple{&TestOption, testFrom, testTo}}) {
        if (from > to)
            return QStringLiteral("%1 的起点 %2 晚于终点 %3")
                .arg(*option, from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    }
    // Closed ranges overlap when each starts no later than the other ends. A train ending
    // 2021-12-31 and a test starting that same day overlap, so sharing even one date is refused.
    if (testFrom <= trainTo && trainFrom <= testTo)
        return QStringLiteral("--test 的日期与 --train 重叠：样本外检验要用没有用来挑选设置的日期");
    return {};
}

Parsed parse(const QStringList& arguments)
{
    Options options;
    QStringList paired = arguments;
    // The flag takes no value, so every copy is removed before the rest is read as options with
    // values; removeAll's count tells whether it was given at all.
    options.follow = paired.removeAll(FollowFlag) > 0;
    // The accepted options are listed here, and readOptions reports its refusals in values.error.
    const ScreenArguments::Options values = ScreenArguments::readOptions(
        paired, {FeesOption, BenchmarkOption, RuleOption, QStringLiteral("--periods"), QStringLiteral("--categories"),
                 FormulaOption, WeightsOption, QStringLiteral("--top"), QStringLiteral("--date"),
                 QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--every"), QStringLiteral("--hold"),
                 QStringLiteral("--csv"), TrainOption, TestOption, VaryOption});
    if (!values.error.isEmpty())
        return refuse(values.error);
    // The rule comes first because --vary is checked against it, and the later readers rely on the
    // series and comparison flags the date readers set.
    QString refused = readRule(values, options);
    if (refused.isEmpty()) {
        // Any of --train, --test or --vary makes this a comparison, and a comparison cannot be
        // combined with following.
        const bool compare = values.has(TrainOption) || values.has(TestOption) || values.has(VaryOption);
        if (compare && options.follow)
            return refuse(QStringLiteral("--follow 不和 --train、--test、--vary 一起用"));
        refused = compare ? readComparison(values, options) : readDates(values, options);
    }
    // Following is read after the dates because it needs options.series.
    if (refused.isEmpty())
        refused = readFollow(values, options);
    if (refused.isEmpty())
        refused = readSpacingAndHold(values, options);
    if (!refused.isEmpty())
        return refuse(refused);
    // An empty path means no CSV is written.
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
    // The reason for an empty pick is appended, so a date without picks still says why.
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
    // The header is written as one comma list and split into cells. Each pick makes one row, so
    // dates without picks add none.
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

QStringList comparisonLines(const Comparison& comparison)
{
    // Growth shows with four decimals, or "-" when the series has none.
    const auto seriesText = [](const SeriesFigures& series) {
        return QStringLiteral("超额 %1  正超额 %2  胜率 %3  增长 %4")
            .arg(percent(series.summary.meanExcess), percent(series.summary.positiveShare),
                 percent(series.summary.meanHitRate),
                 series.growth ? QString::number(*series.growth, 'f', 4) : QStringLiteral("-"));
    };
    // At most 20 settings are listed, while the count line still gives the full number.
    constexpr qsizetype Shown = 20;
    const qsizetype shown = std::min(Shown, comparison.ranked.size());
    QStringList lines{
        QStringLiteral("共 %1 个设置，按样本内平均超额排列，前 %2 个：").arg(comparison.ranked.size()).arg(shown)};
    for (qsizetype i = 0; i < shown; ++i) {
        const SettingFigures& setting = comparison.ranked.at(i);
        lines.append(QStringLiteral("%1. %2  样本内 %3  样本外 %4")
                         .arg(QString::number(i + 1), setting.text, seriesText(setting.in), seriesText(setting.out)));
    }
    lines.append(comparison.rankCorrelation
                     ? QStringLiteral("样本内与样本外超额的秩相关 %1").arg(*comparison.rankCorrelation, 0, 'f', 2)
                     : QStringLiteral("样本内与样本外超额的秩相关：无（有两个数字的设置不到两个，或超额都一样）"));
    lines.append(comparison.verdict);
    lines.append(comparison.basePlace);
    return lines;
}

QString followLine(const FollowResult& result)
{
    // The path must not be empty. Its last entry counts as a date only if it was traded on, so a
    // path of 9 whose last entry was not traded reports 8 dates.
    const FollowDate& last = result.path.constLast();
    return QStringLiteral("跟随 %1 个日期到 %2：最终 %3  年化 %4  最大回撤 %5  波动率 %6  总费用 %7  平均换手率 %8  "
                          "基准 %9  同类中位数 %10")
        .arg(QString::number(result.path.size() - (last.tradedOn ? 0 : 1)), last.date.toString(Qt::ISODate),
             QString::number(result.finalValue, 'f', 4), percent(result.yearlyRate), percent(result.maxDrawdown),
             percent(result.volatility), QString::number(result.totalCosts, 'f', 4), percent(result.meanTurnover),
             QString::number(last.benchmark, 'f', 4))
        .arg(QString::number(last.median, 'f', 4));
}

namespace {

// Runs what `start` starts on the run the window uses, fetching the ranges it lacks, and waits for its
// result; the malformed records met on the way are told on err.
BacktestResult runToEnd(const Settings& settings, const std::function<void(BacktestRun&)>& start, QTextStream& err)
{
    BacktestRun backtest(settings);
    QEventLoop loop;
    BacktestResult result;
    // Connected before start, so a result emitted during start itself is still caught.
    QObject::connect(&backtest, &BacktestRun::finished, &loop, [&](const BacktestResult& finished) {
        result = finished;
        loop.quit();
    });
    start(backtest);
    // The loop runs only while the work is still going; if finished already fired inside start,
    // exec would wait for a signal that never comes.
    if (backtest.isRunning())
        loop.exec();
    // Malformed records do not stop the run; they are only counted and reported.
    if (result.malformed > 0)
        err << QStringLiteral("排行服务有 %1 条基金数据的格式不对，没有用。").arg(result.malformed) << '\n';
    return result;
}

// Tells why the run stopped; the exit code for it.
int stopped(const BacktestResult& result, QTextStream& err)
{
    err << result.error << '\n';
    // A missing benchmark comes from the user's argument, so it gets the bad-arguments code; a
    // failed fetch and any other failure get their own codes.
    if (result.benchmarkMissing)
        return BadArguments;
    return result.fetchFailed ? FetchFailed : Failed;
}

int writeCsv(const QString& path, const QList<QStringList>& rows, QTextStream& err)
{
    // Without a path no file is written and the run counts as done.
    if (path.isEmpty())
        return Done;
    const QString failure = writeWholeFile(path, csvBytes(rows));
    if (failure.isEmpty())
        return Done;
    err << notWrittenText(path, failure) << '\n';
    return Failed;
}

int runComparison(const Options& options, const Settings& settings, const DataDates& dates, QTextStream& out,
                  QTextStream& err)
{
    const QDate today = QDate::currentDate();
    const BacktestPlan train =
        planSeries(options.trainFrom, options.trainTo, options.spacing, options.hold, today, dates.latest);
    const BacktestPlan test =
        planSeries(options.testFrom, options.testTo, options.spacing, options.hold, today, dates.latest);
    // Each plan is checked on its own, and the refusal is prefixed with the option whose range
    // caused it.
    for (const auto& [option, plan] : {std::pair{&TrainOption, &train}, std::pair{&TestOption, &test}}) {
        if (!plan->refusal.isEmpty()) {
            err << *option << QStringLiteral("：") << plan->refusal << '\n' << usage();
            return BadArguments;
        }
    }
    // parse() already accepted the --vary text, so its settings are built again here without a
    // second check; without it an empty Settings is passed.
    const SettingVariation::Settings varied =
        options.vary.isEmpty() ? SettingVariation::Settings{} : SettingVariation::vary(options.rule, options.vary);
    const BacktestResult result = runToEnd(
        settings, [&](BacktestRun& run) { run.startComparison(options.rule, varied.settings, train, test); }, err);
    if (!result.error.isEmpty())
        return stopped(result, err);
    for (const QString& line : comparisonLines(*result.comparison))
        out << line << '\n';
    // The printed lines are flushed before the CSV is written, so they are out even when writing
    // the file fails.
    out.flush();
    return writeCsv(options.csvPath, SettingsComparison::csvRows(*result.comparison), err);
}

int runFollow(const Options& options, const Settings& settings, const DataDates& dates, QTextStream& out,
              QTextStream& err)
{
    const BacktestPlan plan =
        planSeries(options.from, options.to, options.spacing, options.hold, QDate::currentDate(), dates.latest);
    if (!plan.refusal.isEmpty()) {
        err << plan.refusal << '\n' << usage();
        return BadArguments;
    }
    const BacktestResult result = runToEnd(
        settings,
        [&](BacktestRun& run) {
            run.startFollow(options.rule, plan, options.benchmark, options.fees, options.spacing);
        },
        err);
    if (!result.error.isEmpty())
        return stopped(result, err);
    // Every following result is printed together with the note on funds missing from the service.
    out << followLine(*result.follow) << '\n' << SurvivorshipNote << '\n';
    out.flush();
    return writeCsv(options.csvPath, FollowScreen::csvRows(*result.follow), err);
}

} // namespace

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
        // The database lives only in this block, for the formula lookup and the data dates, and it
        // goes out of scope before any run starts.
        Database db;
        if (!ScreenArguments::openDatabase(db, settings, err))
            return Failed;
        // A named formula's weights come from the store, while weights given on the command line
        // skip the lookup. An unknown name is an argument error; any other failure is a plain one.
        if (options.rule.kind == BacktestRule::Kind::Weighted && !options.weightsGiven) {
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
        // The latest data date read here bounds every plan's holding periods.
        dates = readDataDates(db, QDate::currentDate());
        if (!dates) {
            err << db.errorString() << '\n';
            return Failed;
        }
    }
    // A comparison and a following run each plan and print on their own; the rest plans one date
    // or a series.
    if (options.compare)
        return runComparison(options, settings, *dates, out, err);
    if (options.follow)
        return runFollow(options, settings, *dates, out, err);
    const QDate today = QDate::currentDate();
    const BacktestPlan plan =
        options.series ? planSeries(options.from, options.to, options.spacing, options.hold, today, dates->latest)
                       : planOneDate(options.date, options.hold, today, dates->latest);
    if (!plan.refusal.isEmpty()) {
        err << plan.refusal << '\n' << usage();
        return BadArguments;
    }

    const BacktestResult result = runToEnd(
        settings, [&](BacktestRun& run) { run.start(options.rule, plan); }, err);
    if (!result.error.isEmpty())
        return stopped(result, err);
    for (const DateOutcome& outcome : result.outcomes)
        out << dateLine(outcome) << '\n';
    // Only a series gets the summary line after its dates.
    if (options.series)
        out << summaryLine(result.summary, int(result.outcomes.size())) << '\n';
    out.flush();
    return writeCsv(options.csvPath, csvRows(result.outcomes), err);
}

} // namespace BacktestCommand
