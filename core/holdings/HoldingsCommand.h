#pragma once

#include "Settings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// `quillmere holdings`: the holdings view without a window, for scripts that read the same figures as
// "持仓收益". It fetches the histories the window would fetch (HistoryRefresh), values the ledger and
// writes the view and the transaction list as the window exports them (holdingsShownRows,
// ledgerEventsShownRows, csvBytes), or with --history the path of "持仓走势" (portfolioPath).
namespace HoldingsCommand {

enum ExitCode { Done = 0, Failed = 1, BadArguments = 2 };

struct Options {
    QString csvPath;
    QString eventsPath; // empty: no transaction list
    // --history: the portfolio's path (portfolioPathRows) instead of the holdings view, against the benchmark
    // named (remembered for the next run) or the one remembered, over the days from `from` to `to`.
    bool history = false;
    QString benchmark;
    QDate from; // invalid: no bound
    QDate to;
};

// The options, or the reason the arguments are refused.
struct Parsed {
    std::optional<Options> options;
    QString error;
};
Parsed parse(const QStringList& arguments);
QString usage();

// Runs the command with the arguments after "holdings", telling its progress and problems on err; returns
// the exit code. Needs a running QCoreApplication for the fetching.
int run(const QStringList& arguments, const Settings& settings, QTextStream& err);

} // namespace HoldingsCommand
