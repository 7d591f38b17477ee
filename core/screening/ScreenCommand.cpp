/*
 * Runs `quillmere screen`. run checks the whole command line, including --csv, before it opens the
 * database, then reports stale data without stopping. It then passes the parsed Screen to
 * screenWeighted or screen4433. Each returns either the grid rows or the exit code to end with,
 * after having already written its message to err. Only rows lead to a CSV file.
 */
#include "ScreenCommand.h"

#include "Database.h"
#include "FormulaStore.h"
#include "Rule4433.h"
#include "ScreenArguments.h"
#include "ScreenTable.h"
#include "StaleDataCheck.h"
#include "TableText.h"
#include "WeightedScreening.h"

#include <QTextStream>

#include <optional>

namespace ScreenCommand {

namespace {

// The rows to write, or the exit code and what was printed about it.
struct Screened {
    // nullopt means nothing is written; exitCode then says how the command ends, which may be Done
    // when nothing matched.
    std::optional<QList<QStringList>> rows;
    ExitCode exitCode = Done;
};

Screened refused(ExitCode exitCode)
{
    return Screened{std::nullopt, exitCode};
}

Screened screenWeighted(Database& db, const ScreenArguments::Screen& screen, QTextStream& err)
{
    FormulaStore formulas(db);
    // An empty formulaName means the formula the window starts with. When no starting name can be
    // had, the store's error is reported as a failure.
    const std::optional<QString> name =
        screen.formulaName.isEmpty() ? formulas.startingName() : std::optional<QString>(screen.formulaName);
    if (!name) {
        err << formulas.errorString() << '\n';
        return refused(Failed);
    }
    FormulaWeights weights;
    switch (formulas.find(*name, weights)) {
    case FormulaStore::Status::Done:
        break;
    // Naming a formula that does not exist is treated as a command-line mistake, with usage
    // printed.
    case FormulaStore::Status::NotFound:
        err << QStringLiteral("没有名为 %1 的公式。").arg(*name) << '\n' << usage();
        return refused(BadArguments);
    default:
        err << formulas.errorString() << '\n';
        return refused(Failed);
    }
    WeightedScreening screening(db);
    // This calls rank rather than run, so the formula is not remembered, and holdSummaryInCache is
    // not applied here.
    if (screening.rank(weights, screen.top, WeightedScreening::EveryCategory) != WeightedScreening::Status::Done) {
        err << screening.errorString() << '\n';
        return refused(Failed);
    }
    return Screened{ScreenTable::weightedRankingRows(screening.result().ranking), Done};
}

Screened screen4433(Database& db, const ScreenArguments::Screen& screen, QTextStream& err)
{
    Rule4433 rule(db);
    const std::optional<Rule4433::Result> result = rule.run(screen.choices);
    if (!result) {
        err << rule.errorString() << '\n';
        return refused(Failed);
    }
    // NoFund and TooFewFunds end with Done and no file, because an empty screen is a result rather
    // than an error.
    switch (result->outcome) {
    case Rule4433::Outcome::Found:
        return Screened{ScreenTable::rule4433Rows(result->funds), Done};
    case Rule4433::Outcome::NoFund:
        err << QStringLiteral("没有符合条件的基金!") << '\n';
        return refused(Done);
    case Rule4433::Outcome::TooFewFunds:
        err << QStringLiteral("勾选的类别的基金都比分母少，没有可以筛选的基金。") << '\n';
        return refused(Done);
    // BadDenominator leaves the switch and reaches the refusal below, which exits with
    // BadArguments.
    case Rule4433::Outcome::BadDenominator:
        break;
    }
    err << QStringLiteral("输入的分母不符合要求!") << '\n' << usage();
    return refused(BadArguments);
}

} // namespace

QString usage()
{
    return QStringLiteral("用法：quillmere screen --rule 4433 [--periods 2y:4,1y:4,6m:3,3m:3,1m:3] "
                          "[--categories stock,allocation]\n"
                          "                       | --rule weighted [--formula 公式名] [--top N]\n"
                          "                       --csv 文件\n") +
           ScreenArguments::screenOptionsUsage() +
           QStringLiteral("  --formula   加权筛选法的公式，默认是窗口打开时的公式\n");
}

int run(const QStringList& arguments, const Settings& settings, QTextStream& out, QTextStream& err)
{
    const ScreenArguments::Options options = ScreenArguments::readOptions(
        arguments, {QStringLiteral("--rule"), QStringLiteral("--periods"), QStringLiteral("--categories"),
                    QStringLiteral("--formula"), QStringLiteral("--top"), QStringLiteral("--csv")});
    // readScreen runs only when the options parsed; otherwise an empty ParsedScreen stands in so
    // that the checks below stay uniform.
    const ScreenArguments::ParsedScreen screen =
        options.error.isEmpty() ? ScreenArguments::readScreen(options) : ScreenArguments::ParsedScreen{};
    const QString csvPath = options.value(QStringLiteral("--csv"));
    // Only the first refusal is shown, in this order: option errors, screen errors, then a missing
    // --csv.
    const QString refusal = !options.error.isEmpty() ? options.error
                            : !screen.screen         ? screen.error
                            : csvPath.isEmpty()      ? QStringLiteral("要用 --csv 给出写入的文件")
                                                     : QString();
    if (!refusal.isEmpty()) {
        err << refusal << '\n' << usage();
        return BadArguments;
    }

    Database db;
    if (!ScreenArguments::openDatabase(db, settings, err))
        return Failed;
    StaleDataCheck dataDate;
    if (!dataDate.read(db)) {
        err << dataDate.errorString() << '\n';
        return Failed;
    }
    // The window asks before it screens old figures; a script is told.
    if (dataDate.isStale(QDate::currentDate())) {
        err << (dataDate.dateText().isEmpty()
                    ? QStringLiteral("注意：汇总数据还没有下载过。")
                    : QStringLiteral("注意：汇总数据是 %1 下载的，不是最新的。").arg(dataDate.dateText()))
            << '\n';
    }

    const Screened screened = screen.screen->rule == ScreenArguments::Screen::Rule::Weighted
                                  ? screenWeighted(db, *screen.screen, err)
                                  : screen4433(db, *screen.screen, err);
    // Nothing was found or something failed; the message is already printed.
    if (!screened.rows)
        return screened.exitCode;
    // writeWholeFile returns an empty text on success, otherwise why it failed.
    const QString failure = writeWholeFile(csvPath, csvBytes(*screened.rows));
    if (!failure.isEmpty()) {
        err << notWrittenText(csvPath, failure) << '\n';
        return Failed;
    }
    // The header row is not a fund, hence size() - 1.
    out << QStringLiteral("%1 只基金，已写入 %2").arg(screened.rows->size() - 1).arg(csvPath) << '\n';
    return Done;
}

} // namespace ScreenCommand
