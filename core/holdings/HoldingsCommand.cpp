#include "HoldingsCommand.h"

#include "Database.h"
#include "FundHistoryLoader.h"
#include "HistoryRefresh.h"
#include "HoldingsTable.h"
#include "LedgerReader.h"
#include "TableText.h"

#include <QEventLoop>
#include <QHash>
#include <QTextStream>

#include <algorithm>

namespace HoldingsCommand {

namespace {

Parsed refuse(const QString& error)
{
    return Parsed{std::nullopt, error};
}

// The ledger's records with the histories as stored now; nullopt after telling err why not.
std::optional<LedgerRecords> readLedger(Database& db, QTextStream& err)
{
    QString error;
    auto records = readLedgerRecords(db, &error);
    if (!records)
        err << error << '\n';
    return records;
}

// Fetches the histories one after the other, a line on err per fund; returns why each failed fund failed.
QHash<QString, QString> fetchHistories(const Settings& settings, const QStringList& codes, QTextStream& err)
{
    HistoryRefresh refresh(settings);
    QEventLoop loop;
    qsizetype position = 0;
    QObject::connect(&refresh, &HistoryRefresh::fetching, &loop, [&](const QString& code) {
        err << QStringLiteral("正在下载净值历史 %1/%2：%3").arg(++position).arg(codes.size()).arg(code) << '\n';
        err.flush();
    });
    QObject::connect(&refresh, &HistoryRefresh::finished, &loop, &QEventLoop::quit);
    if (!refresh.startUntried(codes).isEmpty())
        loop.exec();
    return refresh.problems();
}

// Writes the rows as the grids' export writes them; false after telling err why not.
bool writeRows(const QString& path, const QList<QStringList>& rows, QTextStream& err)
{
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
                          "  --csv     持仓收益：每笔购买、小计和合计，列和“持仓收益”窗口导出的相同\n"
                          "  --events  交易记录：卖出、分红和拆分\n");
}

Parsed parse(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        QString* value = name == QLatin1String("--csv")      ? &options.csvPath
                         : name == QLatin1String("--events") ? &options.eventsPath
                                                             : nullptr;
        if (!value)
            return refuse(QStringLiteral("不认识的参数 %1").arg(name));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return refuse(QStringLiteral("参数 %1 缺少文件名").arg(name));
        if (!value->isEmpty())
            return refuse(QStringLiteral("参数 %1 给了两次").arg(name));
        *value = arguments.at(i + 1);
    }
    if (options.csvPath.isEmpty())
        return refuse(QStringLiteral("要用 --csv 给出写入持仓收益的文件"));
    return Parsed{options, QString()};
}

int run(const QStringList& arguments, const Settings& settings, QTextStream& err)
{
    const Parsed parsed = parse(arguments);
    if (!parsed.options) {
        err << parsed.error << '\n' << usage();
        return BadArguments;
    }
    const Options& options = *parsed.options;
    const QDate today = QDate::currentDate();

    Database db;
    QString error;
    if (!FundHistoryLoader::openDatabase(db, settings, &error)) {
        err << error << '\n';
        return Failed;
    }
    auto records = readLedger(db, err);
    if (!records)
        return Failed;
    const auto stale = HistoryRefresh::staleFunds(db, *records, today, &error);
    if (!stale) {
        err << error << '\n';
        return Failed;
    }
    QHash<QString, QString> problems;
    if (!stale->isEmpty()) {
        problems = fetchHistories(settings, *stale, err);
        records = readLedger(db, err);
        if (!records)
            return Failed;
    }
    db.close();
    if (!problems.isEmpty()) {
        QStringList codes = problems.keys();
        std::sort(codes.begin(), codes.end());
        err << QStringLiteral("这些基金的净值历史没能下载，按已存的历史或购买记录里的净值计算：") << '\n';
        for (const QString& code : std::as_const(codes))
            err << QStringLiteral("  %1：%2").arg(code, problems.value(code)) << '\n';
    }
    records->historyProblems = problems;

    const HoldingsView view = valueHoldings(*records, today);
    if (!writeRows(options.csvPath, holdingsShownRows(view), err))
        return Failed;
    if (!options.eventsPath.isEmpty() && !writeRows(options.eventsPath, ledgerEventsShownRows(view), err))
        return Failed;
    return Done;
}

} // namespace HoldingsCommand
