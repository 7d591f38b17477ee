#pragma once

#include "Settings.h"

#include <QString>
#include <QStringList>

class QTextStream;

// `quillmere screen`: today's screen over the fund summary without a window, written as the screening
// window's grid exports it, for scripts that read the same figures as the windows.
namespace ScreenCommand {

enum ExitCode { Done = 0, Failed = 1, BadArguments = 2 };

QString usage();

// Runs the command with the arguments after "screen", printing to out and err; returns the exit code.
// The weighted screening runs with the formula named, else the one the window starts with, over every
// fund; the 4433 rule with the periods and categories named, else the window's initial ticks. The CSV
// holds the rows the window's grid shows (its ranking for the weighted screening). A screen that finds
// no fund says why and writes no file.
int run(const QStringList& arguments, const Settings& settings, QTextStream& out, QTextStream& err);

} // namespace ScreenCommand
