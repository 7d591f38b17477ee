/*
 * Runs BacktestCommand::run in the test's own process and keeps its exit code and everything it
 * writes to its out and err streams as strings.
 */
#pragma once

#include "BacktestCommand.h"
#include "Settings.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What a run of `quillmere backtest` returned and wrote.
struct CommandOutcome {
    int exitCode = -1;
    QString out;
    QString err;
};

inline CommandOutcome runBacktestCommand(const QStringList& arguments, const Settings& settings)
{
    CommandOutcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.exitCode = BacktestCommand::run(arguments, settings, out, err);
    out.flush();
    err.flush();
    return outcome;
}
