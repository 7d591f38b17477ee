#include "BacktestCommand.h"

#include "BacktestRun.h"
#include "Database.h"
#include "FormulaStore.h"
#include "SchemaMigration.h"
#include "TableText.h"

#include <QEventLoop>
#include <QHash>
#include <QTextStream>

#include <array>

namespace BacktestCommand {

namespace {

// The --periods keys in Rule4433::Period order.
const std::array<const char*, Rule4433::PeriodCount> PeriodKeys{"3y", "2y", "1y", "6m", "3m", "1m", "1w"};
// The --categories keys in Rule4433::Category order.
const std::array<const char*, Rule4433::CategoryCount> CategoryKeys{"open", "stock", "allocation",
                                                                    "bond", "money", "closed"};

QString rate(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 4) : QString();
}

QString percent(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 2) + QLatin1Char('%') : QStringLiteral("-");
}

QDate dateOf(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}

std::optional<QList<Rule4433::PeriodChoice>> periodsOf(const QString& text)
{
    QList<Rule4433::PeriodChoice> periods(Rule4433::PeriodCount);
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        if (parts.size() != 2)
            return std::nullopt;
        const auto key = std::find_if(PeriodKeys.begin(), PeriodKeys.end(),
                                      [&](const char* k) { return parts.at(0).trimmed() == QLatin1String(k); });
        if (key == PeriodKeys.end())
            return std::nullopt;
        periods[key - PeriodKeys.begin()] = {true, parts.at(1).trimmed()};
    }
    return periods;
}

std::optional<std::array<bool, Rule4433::CategoryCount>> categoriesOf(const QString& text)
{
    std::array<bool, Rule4433::CategoryCount> categories{};
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto key = std::find_if(CategoryKeys.begin(), CategoryKeys.end(),
                                      [&](const char* k) { return item.trimmed() == QLatin1String(k); });
        if (key == CategoryKeys.end())
            return std::nullopt;
        categories[size_t(key - CategoryKeys.begin())] = true;
    }
    return categories;
}

Parsed refuse(const QString& error)
{
    return Parsed{std::nullopt, error};
}

} // namespace

QString usage()
{
    return QStringLiteral(
        "用法：quillmere backtest --rule 4433 [--periods 2y:4,1y:4,6m:3,3m:3,1m:3] [--categories stock,allocation]\n"
        "                         | --rule weighted --formula 公式名 [--top N]\n"
        "                         --date YYYY-MM-DD | --from YYYY-MM-DD --to YYYY-MM-DD --every "
        "month|quarter|half|year\n"
        "                         --hold 3m|6m|1y|now [--csv 文件]\n"
        "  --periods   勾选的期间和分母：3y 2y 1y 6m 3m 1m 1w\n"
        "  --categories 筛选的类别：open stock allocation bond money closed\n"
        "  --top       加权筛选法选前几名（1 到 100，默认 10）\n");
}

Parsed parse(const QStringList& arguments)
{
    QHash<QString, QString> values;
    const QStringList known{QStringLiteral("--rule"),    QStringLiteral("--periods"), QStringLiteral("--categories"),
                            QStringLiteral("--formula"), QStringLiteral("--top"),     QStringLiteral("--date"),
                            QStringLiteral("--from"),    QStringLiteral("--to"),      QStringLiteral("--every"),
                            QStringLiteral("--hold"),    QStringLiteral("--csv")};
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        if (!known.contains(name))
            return refuse(QStringLiteral("不认识的参数 %1").arg(name));
        if (i + 1 >= arguments.size())
            return refuse(QStringLiteral("参数 %1 缺少值").arg(name));
        if (values.contains(name))
            return refuse(QStringLiteral("参数 %1 给了两次").arg(name));
        values.insert(name, arguments.at(i + 1));
    }

    Options options;
    const QString rule = values.value(QStringLiteral("--rule"));
    if (rule == QLatin1String("4433")) {
        options.rule.kind = BacktestRule::Kind::Rule4433;
        if (values.contains(QStringLiteral("--periods"))) {
            const auto periods = periodsOf(values.value(QStringLiteral("--periods")));
            if (!periods)
                return refuse(QStringLiteral("--periods 的写法是 2y:4,1y:4,6m:3（期间：分母）"));
            std::copy(periods->begin(), periods->end(), options.rule.choices.periods.begin());
        }
        if (values.contains(QStringLiteral("--categories"))) {
            const auto categories = categoriesOf(values.value(QStringLiteral("--categories")));
            if (!categories)
                return refuse(QStringLiteral("--categories 只认识 open stock allocation bond money closed"));
            options.rule.choices.categories = *categories;
        }
    } else if (rule == QLatin1String("weighted")) {
        options.rule.kind = BacktestRule::Kind::Weighted;
        options.rule.formulaName = values.value(QStringLiteral("--formula")).trimmed();
        if (options.rule.formulaName.isEmpty())
            return refuse(QStringLiteral("加权筛选法要用 --formula 给出公式名"));
        if (values.contains(QStringLiteral("--top"))) {
            bool ok = false;
            options.rule.top = values.value(QStringLiteral("--top")).toInt(&ok);
            if (!ok || options.rule.top < 1 || options.rule.top > BacktestRule::MaximumTop)
                return refuse(QStringLiteral("--top 必须是 1 到 100 的整数"));
        }
    } else {
        return refuse(QStringLiteral("--rule 必须是 4433 或 weighted"));
    }
    if (rule == QLatin1String("4433") &&
        (values.contains(QStringLiteral("--formula")) || values.contains(QStringLiteral("--top"))))
        return refuse(QStringLiteral("--formula 和 --top 只用于 --rule weighted"));
    if (rule == QLatin1String("weighted") &&
        (values.contains(QStringLiteral("--periods")) || values.contains(QStringLiteral("--categories"))))
        return refuse(QStringLiteral("--periods 和 --categories 只用于 --rule 4433"));

    options.series = values.contains(QStringLiteral("--from")) || values.contains(QStringLiteral("--to")) ||
                     values.contains(QStringLiteral("--every"));
    if (options.series == values.contains(QStringLiteral("--date")))
        return refuse(QStringLiteral("要么给 --date，要么给 --from、--to 和 --every"));
    if (options.series) {
        options.from = dateOf(values.value(QStringLiteral("--from")));
        options.to = dateOf(values.value(QStringLiteral("--to")));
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
        options.date = dateOf(values.value(QStringLiteral("--date")));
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
    return QStringLiteral("%1  持有期 %2  候选 %3  入选 %4  入选均值 %5  同类中位数 %6  超额 %7  胜率 %8")
        .arg(outcome.date.toString(Qt::ISODate), outcome.hold.text())
        .arg(outcome.candidates)
        .arg(outcome.picks.size())
        .arg(percent(o.pickMean), percent(o.categoryMedian), percent(o.excess), percent(o.hitRate));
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
            rows.append({outcome.date.toString(Qt::ISODate), pick.code, pick.name,
                         Rule4433::categoryName(Rule4433::Category(pick.leibie)),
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
        if (!db.open(settings.databasePath(), settings.databaseKey)) {
            err << db.errorString() << '\n';
            return Failed;
        }
        SchemaMigration migration(db);
        if (!migration.run()) {
            err << migration.errorString() << '\n';
            return Failed;
        }
        if (options.rule.kind == BacktestRule::Kind::Weighted) {
            FormulaStore formulas(db);
            const FormulaStore::Status found = formulas.find(options.rule.formulaName, options.rule.weights);
            if (found == FormulaStore::Status::NotFound) {
                err << QStringLiteral("没有名为 %1 的公式。").arg(options.rule.formulaName) << '\n';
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
        err << plan.refusal << '\n';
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
            err << failure << '\n';
            return Failed;
        }
    }
    return Done;
}

} // namespace BacktestCommand
