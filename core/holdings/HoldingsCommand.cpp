/*
 * Runs the command-line holdings export: parse checks the arguments, then run opens the program
 * database, reads the ledger, fetches every stale fund history (plus the benchmark's under
 * --history) and reads the ledger again so the records carry what was fetched. The database is
 * closed before any file is written, and the fetch problems are reported on err first. Then either
 * writeHoldings writes the valued lots and, optionally, the transaction list, or writePath writes
 * the portfolio path against the benchmark. Every failure is told on err and turned into an
 * ExitCode.
 */
#include "HoldingsCommand.h"

#include "Database.h"
#include "FundHistoryLoader.h"
#include "FundHistoryStore.h"
#include "HistoryRefresh.h"
#include "HoldingsTable.h"
#include "LedgerReader.h"
#include "PathBenchmark.h"
#include "PortfolioPath.h"
#include "ProgramDatabase.h"
#include "TableText.h"

#include <QEventLoop>
#include <QHash>
#include <QTextStream>

#include <algorithm>

namespace HoldingsCommand {

namespace {

// A Parsed without options marks a refusal; callers test parsed.options, not the error text.
Parsed refuse(const QString& error)
{
    return Parsed{std::nullopt, error};
}

// The ledger's records with the histories as stored now; nullopt after telling err why not.
std::optional<LedgerRecords> readLedger(Database& db, QTextStream& err)
{
    QString error;
    // The error is only filled on failure; readLedger passes the result through unchanged either
    // way.
    auto records = readLedgerRecords(db, &error);
    if (!records)
        err << error << '\n';
    return records;
}

// Fetches the histories one after the other, a line on err per fund; returns why each failed fund failed.
QHash<QString, QString> fetchHistories(const Settings& settings, const QStringList& codes, QTextStream& err)
{
    // HistoryRefresh works through signals, so a local QEventLoop is spun until it emits finished,
    // which turns the asynchronous fetch into a blocking call.
    HistoryRefresh refresh(settings);
    QEventLoop loop;
    qsizetype position = 0;
    // position is captured by reference and counts each fetching signal, giving progress lines
    // such as 2/5 for the second of five codes.
    QObject::connect(&refresh, &HistoryRefresh::fetching, &loop, [&](const QString& code) {
        err << QStringLiteral("正在下载净值历史 %1/%2：%3").arg(++position).arg(codes.size()).arg(code) << '\n';
        err.flush();
    });
    QObject::connect(&refresh, &HistoryRefresh::finished, &loop, &QEventLoop::quit);
    // The loop runs only when startUntried returns a non-empty list; with an empty one the
    // problems are read straight away.
    if (!refresh.startUntried(codes).isEmpty())
        loop.exec();
    return refresh.problems();
}

// Writes the rows as the grids' export writes them; false after telling err why not.
bool writeRows(const QString& path, const QList<QStringList>& rows, QTextStream& err)
{
    // writeWholeFile reports success with an empty string and failure with its reason.
    const QString failure = writeWholeFile(path, csvBytes(rows));
    if (failure.isEmpty())
        return true;
    err << QStringLiteral("文件没有写入：%1\n%2").arg(path, failure) << '\n';
    return false;
}

} // namespace

QString usage()
{
    return QStringLiteral("用法：quillmere holdings --csv 文件 [--events 文件]\n"
                          "      quillmere holdings --history --csv 文件 [--benchmark 代码] [--from 日期] [--to 日期]\n"
                          "  --csv        持仓收益：每笔购买、小计和合计，列和“持仓收益”窗口导出的相同\n"
                          "  --events     交易记录：卖出、分红和拆分\n"
                          "  --history    持仓走势：从第一笔购买起每个交易日的市值、投入、分红、收益和时间加权收益\n"
                          "  --benchmark  基准基金的代码，记住供下次使用；不给时用上次的\n"
                          "  --from --to  只写这两天之间的日子（yyyy-MM-dd），收益仍从第一笔购买起算\n");
}

Parsed parse(const QStringList& arguments)
{
    // --history is a bare flag; every other option takes the next argument as its value.
    Options options;
    QString from;
    QString to;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments.at(i);
        if (name == QLatin1String("--history")) {
            if (options.history)
                return refuse(QStringLiteral("参数 %1 给了两次").arg(name));
            options.history = true;
            continue;
        }
        // value points at the field the option fills, so one path checks and stores all five value
        // options; an unknown name gives nullptr.
        QString* value = name == QLatin1String("--csv")         ? &options.csvPath
                         : name == QLatin1String("--events")    ? &options.eventsPath
                         : name == QLatin1String("--benchmark") ? &options.benchmark
                         : name == QLatin1String("--from")      ? &from
                         : name == QLatin1String("--to")        ? &to
                                                                : nullptr;
        if (!value)
            return refuse(QStringLiteral("不认识的参数 %1").arg(name));
        // A value that is missing or empty is refused, and the message names what is lacking from
        // which field value points at.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return refuse(QStringLiteral("参数 %1 缺少%2")
                              .arg(name, value == &options.benchmark      ? QStringLiteral("基金代码")
                                         : value == &from || value == &to ? QStringLiteral("日期")
                                                                          : QStringLiteral("文件名")));
        // Since empty values are refused above, a non-empty field can only mean the option was
        // given twice.
        if (!value->isEmpty())
            return refuse(QStringLiteral("参数 %1 给了两次").arg(name));
        *value = arguments.at(++i);
    }
    if (options.csvPath.isEmpty())
        return refuse(options.history ? QStringLiteral("要用 --csv 给出写入持仓走势的文件")
                                      : QStringLiteral("要用 --csv 给出写入持仓收益的文件"));
    if (options.history && !options.eventsPath.isEmpty())
        return refuse(QStringLiteral("--events 不能和 --history 一起用"));
    if (!options.history && (!options.benchmark.isEmpty() || !from.isEmpty() || !to.isEmpty()))
        return refuse(QStringLiteral("--benchmark、--from 和 --to 只和 --history 一起用"));
    if (!options.benchmark.isEmpty() && !FundHistoryLoader::isFundCode(options.benchmark))
        return refuse(QStringLiteral("“%1”不是基金代码").arg(options.benchmark));
    // An empty text parses to an invalid date, which Options reads as no bound; only a non-empty
    // text that fails to parse is refused.
    for (const auto& [text, date] : {std::pair{&from, &options.from}, std::pair{&to, &options.to}}) {
        *date = QDate::fromString(*text, Qt::ISODate);
        if (!text->isEmpty() && !date->isValid())
            return refuse(QStringLiteral("“%1”不是日期（yyyy-MM-dd）").arg(*text));
    }
    // Equal dates are allowed and select a single day.
    if (options.from.isValid() && options.to.isValid() && options.from > options.to)
        return refuse(QStringLiteral("--from 的日期晚于 --to 的日期"));
    return Parsed{options, QString()};
}

namespace {

// The ledger's records with every held fund's history, and the benchmark's when one is named, brought up to
// date; historyProblems says why a history could not be fetched. nullopt once `err` has been told why not.
std::optional<LedgerRecords> recordsWithFreshHistories(Database& db, const Settings& settings, const QString& benchmark,
                                                       const QDate& today, QTextStream& err)
{
    // The ledger is read first because staleFunds needs the held funds to decide what to fetch.
    auto records = readLedger(db, err);
    if (!records)
        return std::nullopt;
    QString error;
    auto stale = HistoryRefresh::staleFunds(db, *records, today, &error);
    if (!stale) {
        err << error << '\n';
        return std::nullopt;
    }
    // The benchmark is checked separately only when it is not already among the stale funds;
    // needsFetch returning nullopt is a store error and stops the run.
    if (!benchmark.isEmpty() && !stale->contains(benchmark)) {
        FundHistoryStore store(db);
        const auto needed = store.needsFetch(benchmark);
        if (!needed) {
            err << store.errorString() << '\n';
            return std::nullopt;
        }
        if (*needed)
            stale->append(benchmark);
    }
    QHash<QString, QString> problems;
    // When nothing is stale, no fetch is made and the first read is kept; otherwise the ledger is
    // read again so the records hold the histories just stored.
    if (!stale->isEmpty()) {
        problems = fetchHistories(settings, *stale, err);
        records = readLedger(db, err);
        if (!records)
            return std::nullopt;
    }
    // Set even when empty, so later steps can look up a fund's problem by code without a separate
    // check.
    records->historyProblems = problems;
    return records;
}

// The benchmark's stored history; nullopt once `err` has been told why there is none.
std::optional<NetValueHistory> storedBenchmark(Database& db, const QString& benchmark, const QString& fetchProblem,
                                               QTextStream& err)
{
    // A load error and an empty history are told apart: the first reports the store's error, the
    // second says why the fetch failed, which is an empty string when no fetch was tried.
    FundHistoryStore store(db);
    const auto stored = store.load(benchmark);
    if (!stored) {
        err << store.errorString() << '\n';
        return std::nullopt;
    }
    if (stored->isEmpty()) {
        err << QStringLiteral("基准 %1 没有净值历史：%2").arg(benchmark, fetchProblem) << '\n';
        return std::nullopt;
    }
    return stored;
}

void tellFetchProblems(const QHash<QString, QString>& problems, QTextStream& err)
{
    if (problems.isEmpty())
        return;
    // QHash keys come in no fixed order, so they are sorted to keep the message stable between
    // runs.
    QStringList codes = problems.keys();
    std::sort(codes.begin(), codes.end());
    err << QStringLiteral("这些基金的净值历史没能下载，按已存的历史或购买记录里的净值计算：") << '\n';
    for (const QString& code : std::as_const(codes))
        err << QStringLiteral("  %1：%2").arg(code, problems.value(code)) << '\n';
}

int writePath(const Options& options, const Settings& settings, const LedgerRecords& records, const QDate& today,
              const NetValueHistory& benchmarkHistory, QTextStream& err)
{
    // Only a benchmark given on the command line is remembered; failing to remember it is a
    // warning and does not stop the export.
    if (!options.benchmark.isEmpty() && !rememberBenchmark(settings, options.benchmark))
        err << QStringLiteral("没能记住基准 %1").arg(options.benchmark) << '\n';
    // An empty benchmark history is passed as nullptr, so the path is built with no benchmark.
    const PortfolioPath path = portfolioPath(records, today, benchmarkHistory.isEmpty() ? nullptr : &benchmarkHistory);
    if (!path.leftOut.isEmpty())
        err << QStringLiteral("这些基金没有净值历史，不在持仓走势里：%1").arg(path.leftOut.join(QStringLiteral("、")))
            << '\n';
    return writeRows(options.csvPath, portfolioPathRows(path, options.from, options.to), err) ? Done : Failed;
}

int writeHoldings(const Options& options, const LedgerRecords& records, const QDate& today, QTextStream& err)
{
    const HoldingsView view = valueHoldings(records, today);
    if (!writeRows(options.csvPath, holdingsShownRows(view), err))
        return Failed;
    // The events file is written only after the holdings file succeeded; if it fails, the run
    // returns Failed even though the holdings file is already written.
    if (!options.eventsPath.isEmpty() && !writeRows(options.eventsPath, ledgerEventsShownRows(view), err))
        return Failed;
    return Done;
}

} // namespace

int run(const QStringList& arguments, const Settings& settings, QTextStream& err)
{
    const Parsed parsed = parse(arguments);
    if (!parsed.options) {
        err << parsed.error << '\n' << usage();
        return BadArguments;
    }
    const Options& options = *parsed.options;
    // Read once so fetching, valuing and the path all use the same today.
    const QDate today = QDate::currentDate();
    // Without --history no benchmark is used, so none is fetched or loaded.
    const QString benchmark = !options.history              ? QString()
                              : options.benchmark.isEmpty() ? rememberedBenchmark(settings)
                                                            : options.benchmark;

    Database db;
    QString error;
    if (!openProgramDatabase(db, settings, &error)) {
        err << error << '\n';
        return Failed;
    }
    const auto records = recordsWithFreshHistories(db, settings, benchmark, today, err);
    if (!records)
        return Failed;
    NetValueHistory benchmarkHistory;
    if (!benchmark.isEmpty()) {
        const auto stored = storedBenchmark(db, benchmark, records->historyProblems.value(benchmark), err);
        if (!stored)
            return Failed;
        benchmarkHistory = *stored;
    }
    // Everything written afterwards comes from records and benchmarkHistory held in memory, so the
    // database is no longer needed.
    db.close();
    tellFetchProblems(records->historyProblems, err);
    return options.history ? writePath(options, settings, *records, today, benchmarkHistory, err)
                           : writeHoldings(options, *records, today, err);
}

} // namespace HoldingsCommand
