#pragma once

#include "Rule4433.h"
#include "WeightedScreening.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class QTextStream;
class Settings;

// What the commands that run a screen (`quillmere screen`, `quillmere backtest`) do alike: read options with
// one value each, the screen with its settings and dates from their command lines, and open the database.
namespace ScreenArguments {

// The options of a command line by name ("--rule"), or why the command line is refused.
struct Options {
    QHash<QString, QString> values;
    QString error;

    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
};
// Reads "--name value" pairs; refuses an option that is not one of `known`, one without its value and one
// given twice.
Options readOptions(const QStringList& arguments, const QStringList& known);

// The screen a command runs and its settings; the screening windows' initial settings where none are
// given.
struct Screen {
    enum class Rule { Weighted, Rule4433 };
    static constexpr int DefaultTop = int(WeightedScreening::InitialCount);
    static constexpr int MaximumTop = 100;

    Rule rule = Rule::Rule4433;
    // The 4433 rule's ticked periods with their denominators and its ticked categories.
    Rule4433::Choices choices = Rule4433::Choices::initial();
    // The weighted screening's formula, empty when --formula was not given, and how many it picks.
    QString formulaName;
    int top = DefaultTop;
};
// The screen, or why it is refused.
struct ParsedScreen {
    std::optional<Screen> screen;
    QString error;
};
// The screen of --rule 4433 with --periods and --categories, or of --rule weighted with --formula and --top.
// A denominator must be a number that rounds to a whole number of at least 1, and at least one category
// must be named, so that the rule never refuses what the command line accepted.
ParsedScreen readScreen(const Options& options);

// Whether a command line's denominator is a number that rounds to a whole number of at least 1.
bool isDenominator(const QString& text);
// The period a --periods key names ("2y"), nullopt for a key it does not know.
std::optional<Rule4433::Period> periodOfKey(const QString& key);
// The --periods key of the period ("2y").
QString keyOfPeriod(Rule4433::Period period);
// The ticked periods written as --periods takes them ("2y:4,1y:4,6m:3"), longest period first.
QString periodsText(const std::array<Rule4433::PeriodChoice, Rule4433::PeriodCount>& periods);

// The date of a text written YYYY-MM-DD and nothing else; an invalid date for any other text.
QDate dateOf(const QString& text);

// The usage lines of --periods, --categories and --top.
QString screenOptionsUsage();

// Opens the program's database into `db` and brings an older layout up to date, as the programs do at
// start. Returns false and writes why to `err` when the file does not open or cannot be upgraded.
bool openDatabase(Database& db, const Settings& settings, QTextStream& err);

} // namespace ScreenArguments
