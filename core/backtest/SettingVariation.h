#pragma once

#include "Backtest.h"

#include <QList>
#include <QString>

#include <optional>

// The settings of a screen that a comparison runs: a base setting and what varies in it, written as
// `2y:3-5,1y:3-5,6m:2-4` for the 4433 rule (a period's denominators as a range or a list, "off" for the
// period left out) or `top:10,20;zhou:0,5,15` for the weighted rule (how many are picked, and the weights).
namespace SettingVariation {

// More would take longer than anyone waits for a comparison.
constexpr int MaximumSettings = 10000;

struct Setting {
    BacktestRule rule;
    // As the command line takes it: the value of --periods, or of --weights ("top:10,zhou:5,...").
    QString text;
};

// The settings in the order the variation lists them (the last key varies fastest), or why the
// variation is refused.
struct Settings {
    QList<Setting> settings;
    QString error;
};
Settings vary(const BacktestRule& base, const QString& variation);

// The keys a variation of the rule may name, as --vary writes them: the 4433 rule's periods in the order of
// Rule4433::Period ("3y" ... "1w"), or "top" and then the weights in the order of RateColumns ("zhou" ...).
QStringList keysOf(BacktestRule::Kind kind);

// One row of what varies: a key and its values as --vary writes them after the key ("3-5", "3,4,6", "off").
struct Row {
    QString key;
    QString values;
};
// The variation the rows write ("2y:3-5;1y:3,4,6"), leaving out the rows without values.
QString variationOf(const QList<Row>& rows);
// The settings of the rows, read by vary() from variationOf(); a row without values keeps the base's
// setting, so rows without any give the base setting alone. A row's values holding a ":" are refused, since
// they would name a key of their own.
Settings varyRows(const BacktestRule& base, const QList<Row>& rows);

// How the command line writes the rule's setting.
QString textOf(const BacktestRule& rule);

// What a comparison runs: the settings, and the base setting after them when they do not list it, so that
// the user always sees where the setting they started from lands.
QList<Setting> withBase(const BacktestRule& base, QList<Setting> settings);

// What `--weights top:10,zhou:5,yinian:1` sets: the weights (one not named is 0) and, when named, how many
// are picked. nullopt for a text that names an unknown key, a weight that is no number or a top that is no
// whole number from 1 to 100.
struct WeightedSetting {
    FormulaWeights weights;
    std::optional<int> top;
};
std::optional<WeightedSetting> weightsOf(const QString& text);
// Every weight the past has figures for, written as --weights takes them.
QString weightsText(const FormulaWeights& weights);

} // namespace SettingVariation
