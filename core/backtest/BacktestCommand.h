#pragma once

#include "Backtest.h"
#include "FollowScreen.h"
#include "Settings.h"
#include "SettingsComparison.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// `quillmere backtest`: the backtest of the screens without a window, for people who study them.
namespace BacktestCommand {

enum ExitCode { Done = 0, Failed = 1, BadArguments = 2, FetchFailed = 3 };

// What the arguments ask for; the formula's weights are read later, from the database.
struct Options {
    BacktestRule rule;
    // The weights came with --weights rather than from a stored formula.
    bool weightsGiven = false;
    bool series = false;
    QDate date;
    QDate from;
    QDate to;
    // A comparison of settings over the training dates (in sample) and the test dates (out of sample), the
    // settings varied by --vary (empty: the one setting of the options).
    bool compare = false;
    QDate trainFrom;
    QDate trainTo;
    QDate testFrom;
    QDate testTo;
    QString vary;
    // Following the screen's picks over the series, with the fees and against the benchmark fund.
    bool follow = false;
    FollowFees fees;
    QString benchmark;
    Spacing spacing = Spacing::Quarter;
    HoldPeriod hold = HoldPeriod::OneYear;
    QString csvPath;
};

// The options, or the reason the arguments are refused.
struct Parsed {
    std::optional<Options> options;
    QString error;
};
Parsed parse(const QStringList& arguments);
// Why a comparison's training and test ranges are refused (one reversed, or the two overlapping: the test
// needs dates the choice of a setting did not see); empty when they serve.
QString comparisonRangesRefusal(const QDate& trainFrom, const QDate& trainTo, const QDate& testFrom,
                                const QDate& testTo);
QString usage();

// One line per date, as the command prints it; a date that picked nothing says why at its end.
QString dateLine(const DateOutcome& outcome);
QString summaryLine(const SeriesSummary& summary, int dates);
// The CSV rows: the header, then one row per pick, rates with 4 decimals.
QList<QStringList> csvRows(const QList<DateOutcome>& outcomes);
// The line a followed screen prints: its figures against the benchmark and the medians.
QString followLine(const FollowResult& result);
// The lines a comparison prints: the best settings by in-sample excess, the rank correlation, the verdict.
QStringList comparisonLines(const Comparison& comparison);

// Runs the command with the arguments after "backtest", printing to out and err; returns the exit code.
// Needs a running QCoreApplication for the fetching.
int run(const QStringList& arguments, const Settings& settings, QTextStream& out, QTextStream& err);

} // namespace BacktestCommand
