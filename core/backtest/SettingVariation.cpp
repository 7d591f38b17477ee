/*
 * Turns a --vary text into every setting it names. itemsOf splits the text into keys and their
 * value lists. check4433 or checkWeighted then refuses values that the base rule's kind cannot
 * take. vary counts through each combination, copies the base rule and sets one value per key
 * through apply. Each setting carries textOf's rendering, which the command line reads back and
 * which withBase compares to tell whether the base is already listed. varyRows builds the same
 * text from editor rows, and weightsOf and weightsText read and write --weights through
 * RateColumns' pointers to weight members.
 */
#include "SettingVariation.h"

#include "RateColumns.h"
#include "ScreenArguments.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace SettingVariation {

namespace {

const QString TopKey = QStringLiteral("top");
// Given as a 4433 period's value, this unticks the period instead of naming a denominator.
const QString OffValue = QStringLiteral("off");

// A weight's key: its column without "rate" ("yinian").
QString weightKey(const RateColumn& rate)
{
    return QString::fromLatin1(rate.column).chopped(4);
}

// Only columns that carry a weight member are searched. Any other key gives nullptr, which
// checkWeighted turns into a refusal before apply dereferences the result.
const RateColumn* weightColumnOf(const QString& key)
{
    for (const RateColumn& rate : RateColumns) {
        if (rate.weight && weightKey(rate) == key)
            return &rate;
    }
    return nullptr;
}

QStringList weightKeys()
{
    QStringList keys;
    for (const RateColumn& rate : RateColumns) {
        if (rate.weight)
            keys.append(weightKey(rate));
    }
    return keys;
}

QString numberText(double value)
{
    // Writes the shortest digits that read back to the same double, so 5.0 is written 5 and 0.1
    // stays 0.1.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> plainNumberOf(const QString& text)
{
    // Only digits with an optional fraction pass: no sign, exponent or spaces, so every accepted
    // value is at least 0. The finite check keeps any non-finite conversion out.
    static const QRegularExpression number(QStringLiteral("\\A[0-9]+(\\.[0-9]+)?\\z"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double value = text.toDouble();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// One key of the variation and the values it takes, as written.
struct Item {
    QString key;
    QStringList values;
};

struct Items {
    QList<Item> items;
    // Empty when the items were read; otherwise items is empty and this holds the refusal.
    QString error;
};

QString refusal(const QString& reason)
{
    return QStringLiteral("--vary 不对：%1").arg(reason);
}

// "2y:3-5,1y:3,4" or "top:10,20;zhou:0,5": a value without a key belongs to the key before it; "a-b" is
// every whole number from a to b.
Items itemsOf(const QString& variation)
{
    // Example: "2y:3-5,1y:3,4" splits into 2y:3-5, 1y:3 and 4. The first token makes 2y with 3, 4
    // and 5, the second opens 1y with 3, and the keyless 4 joins 1y.
    static const QRegularExpression range(QStringLiteral("\\A([0-9]+)-([0-9]+)\\z"));
    Items read;
    for (const QString& token : variation.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        QString value = token.trimmed();
        if (value.isEmpty())
            continue;
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            const QString key = value.left(colon).trimmed();
            // A key named twice is refused rather than merged, so each key enters vary's product
            // only once.
            for (const Item& item : read.items) {
                if (item.key == key)
                    return {{}, refusal(QStringLiteral("%1 出现了两次。").arg(key))};
            }
            read.items.append({key, {}});
            value = value.mid(colon + 1).trimmed();
        } else if (read.items.isEmpty()) {
            return {{}, refusal(QStringLiteral("%1 前面缺少“期间:”或“top:”这样的名字。").arg(value))};
        }
        QStringList& values = read.items.last().values;
        const QRegularExpressionMatch bounds = range.match(value);
        if (bounds.hasMatch()) {
            const qint64 from = bounds.captured(1).toLongLong();
            const qint64 to = bounds.captured(2).toLongLong();
            // from > to refuses a reversed range, and the second test caps one range below
            // MaximumSettings steps: 1-10000 passes and 0-10000 is refused, which keeps the
            // expansion bounded.
            if (from > to || to - from >= MaximumSettings)
                return {
                    {},
                    refusal(QStringLiteral("范围 %1 要从小写到大，且最多 %2 个数。").arg(value).arg(MaximumSettings))};
            for (qint64 n = from; n <= to; ++n)
                values.append(QString::number(n));
        } else {
            values.append(value);
        }
    }
    if (read.items.isEmpty())
        return {{}, refusal(QStringLiteral("没有给出要变的设置。"))};
    for (Item& item : read.items) {
        // Duplicates collapse, so "3,3-4" yields 3 and 4 once each. A key left with an empty
        // value, as "2y:" leaves it, is refused.
        item.values.removeDuplicates();
        if (item.values.isEmpty() || item.values.contains(QString()))
            return {{}, refusal(QStringLiteral("%1 缺少值。").arg(item.key))};
    }
    return read;
}

// Checks each value of the 4433 rule's items.
QString check4433(const QList<Item>& items)
{
    for (const Item& item : items) {
        // The key must name a 4433 period, because apply later dereferences periodOfKey without a
        // check.
        if (!ScreenArguments::periodOfKey(item.key)) {
            return refusal(QStringLiteral("四四三三筛选法没有期间 %1（可用 3y 2y 1y 6m 3m 1m 1w）。").arg(item.key));
        }
        for (const QString& value : item.values) {
            if (value != OffValue && !ScreenArguments::isDenominator(value))
                return refusal(QStringLiteral("%1 的分母 %2 不可能：分母是四舍五入后不小于 1 的数，或 off（不勾选）。")
                                   .arg(item.key, value));
        }
    }
    return {};
}

QString checkWeighted(const QList<Item>& items)
{
    for (const Item& item : items) {
        // The key must be top or a weight key. Every value must be a plain non-negative number,
        // and top's values must also be whole numbers from 1 to BacktestRule::MaximumTop.
        if (item.key != TopKey && !weightColumnOf(item.key)) {
            return refusal(QStringLiteral("加权筛选法没有 %1（可变的是 top %2）。")
                               .arg(item.key, weightKeys().join(QLatin1Char(' '))));
        }
        for (const QString& value : item.values) {
            const std::optional<double> number = plainNumberOf(value);
            if (!number)
                return refusal(QStringLiteral("%1 的值 %2 不是不小于 0 的数。").arg(item.key, value));
            if (item.key == TopKey &&
                (*number != std::floor(*number) || *number < 1 || *number > BacktestRule::MaximumTop))
                return refusal(
                    QStringLiteral("top 的值 %1 必须是 1 到 %2 的整数。").arg(value).arg(BacktestRule::MaximumTop));
        }
    }
    return {};
}

void apply(BacktestRule& rule, const Item& item, const QString& value)
{
    if (rule.kind == BacktestRule::Kind::Rule4433) {
        // check4433 has already accepted the key, so the optional holds a period. off unticks the
        // period and clears its denominator; any other value ticks it and uses the text as the
        // denominator.
        Rule4433::PeriodChoice& period = rule.choices.periods[size_t(*ScreenArguments::periodOfKey(item.key))];
        period = value == OffValue ? Rule4433::PeriodChoice{false, QString()} : Rule4433::PeriodChoice{true, value};
    } else if (item.key == TopKey) {
        rule.top = value.toInt();
    } else {
        // weight is a pointer to a FormulaWeights member, so this writes only the one weight the
        // key names.
        rule.weights.*weightColumnOf(item.key)->weight = value.toDouble();
    }
}

// Runs after all items are applied: a 4433 setting with every period off would screen with no
// period, and vary refuses it.
bool tickedAny(const BacktestRule& rule)
{
    return std::any_of(rule.choices.periods.begin(), rule.choices.periods.end(),
                       [](const Rule4433::PeriodChoice& period) { return period.ticked; });
}

} // namespace

QStringList keysOf(BacktestRule::Kind kind)
{
    // For the weighted rule: top first, then the weights in RateColumns order.
    if (kind == BacktestRule::Kind::Weighted)
        return QStringList{TopKey} + weightKeys();
    QStringList keys;
    for (int p = 0; p < Rule4433::PeriodCount; ++p)
        keys.append(ScreenArguments::keyOfPeriod(Rule4433::Period(p)));
    return keys;
}

QString variationOf(const QList<Row>& rows)
{
    QStringList written;
    for (const Row& row : rows) {
        const QString values = row.values.trimmed();
        // Rows with blank values are skipped, so their keys keep the base's value. Rows 2y "3-5",
        // 1y "" and 6m "2,4" give 2y:3-5;6m:2,4.
        if (!values.isEmpty())
            written.append(row.key + QLatin1Char(':') + values);
    }
    return written.join(QLatin1Char(';'));
}

Settings varyRows(const BacktestRule& base, const QList<Row>& rows)
{
    for (const Row& row : rows) {
        // This is checked before joining, since a ":" inside the values would make itemsOf read a
        // new key there.
        if (row.values.contains(QLatin1Char(':')))
            return {{}, refusal(QStringLiteral("%1 的值 %2 里不能有“:”。").arg(row.key, row.values.trimmed()))};
    }
    const QString variation = variationOf(rows);
    if (variation.isEmpty())
        return {{{base, textOf(base)}}, {}};
    return vary(base, variation);
}

QList<Setting> withBase(const BacktestRule& base, QList<Setting> settings)
{
    const QString baseText = textOf(base);
    // Settings are compared by text, so a listed setting equal to the base keeps its place, and
    // the base is appended only when absent.
    if (std::none_of(settings.begin(), settings.end(),
                     [&](const Setting& setting) { return setting.text == baseText; }))
        settings.append({base, baseText});
    return settings;
}

QString textOf(const BacktestRule& rule)
{
    if (rule.kind == BacktestRule::Kind::Rule4433)
        return ScreenArguments::periodsText(rule.choices.periods);
    // Every weight is written, zeros included, after the top; a rule with top 10 starts "top:10,"
    // and continues with weightsText.
    return QStringLiteral("%1:%2,%3").arg(TopKey).arg(rule.top).arg(weightsText(rule.weights));
}

QString weightsText(const FormulaWeights& weights)
{
    QStringList written;
    for (const RateColumn& rate : RateColumns) {
        if (rate.weight)
            written.append(weightKey(rate) + QLatin1Char(':') + numberText(weights.*rate.weight));
    }
    return written.join(QLatin1Char(','));
}

std::optional<WeightedSetting> weightsOf(const QString& text)
{
    // Unlike plainNumberOf, this pattern accepts a leading minus, so --weights can set negative
    // weights.
    static const QRegularExpression number(QStringLiteral("\\A-?[0-9]+(\\.[0-9]+)?\\z"));
    WeightedSetting setting;
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (items.isEmpty())
        return std::nullopt;
    for (const QString& item : items) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // Each item must be exactly key:value; "top:10:5" has three parts and fails the whole
        // text.
        if (parts.size() != 2)
            return std::nullopt;
        const QString key = parts.at(0).trimmed();
        const QString value = parts.at(1).trimmed();
        if (key == TopKey) {
            bool whole = false;
            // whole turns false for text that is no integer, such as 10.5, and the range is then
            // checked as well.
            setting.top = value.toInt(&whole);
            if (!whole || *setting.top < 1 || *setting.top > BacktestRule::MaximumTop)
                return std::nullopt;
            continue;
        }
        const RateColumn* column = weightColumnOf(key);
        if (!column || !number.match(value).hasMatch())
            return std::nullopt;
        // A weight named twice keeps its last value. Unnamed weights keep FormulaWeights'
        // defaults, and top stays nullopt unless it is named.
        setting.weights.*column->weight = value.toDouble();
    }
    return setting;
}

Settings vary(const BacktestRule& base, const QString& variation)
{
    const Items read = itemsOf(variation);
    if (!read.error.isEmpty())
        return {{}, read.error};
    const QString refused =
        base.kind == BacktestRule::Kind::Rule4433 ? check4433(read.items) : checkWeighted(read.items);
    if (!refused.isEmpty())
        return {{}, refused};
    // The product is checked after each factor, so counting stops as soon as it passes
    // MaximumSettings.
    qint64 count = 1;
    for (const Item& item : read.items) {
        count *= item.values.size();
        if (count > MaximumSettings) {
            return {{}, refusal(QStringLiteral("给出的设置超过 %1 个。").arg(MaximumSettings))};
        }
    }
    Settings made;
    // Counting through every combination, the last key fastest.
    std::vector<qsizetype> at(size_t(read.items.size()), 0);
    // at works like an odometer. With 2y taking 3, 4, 5 and 1y taking 3, 4, the six settings come
    // in the order 2y3/1y3, 2y3/1y4, 2y4/1y3, and so on.
    for (qint64 n = 0; n < count; ++n) {
        BacktestRule rule = base;
        for (qsizetype i = 0; i < read.items.size(); ++i)
            apply(rule, read.items.at(i), read.items.at(i).values.at(at[size_t(i)]));
        if (rule.kind == BacktestRule::Kind::Rule4433 && !tickedAny(rule))
            return {{}, refusal(QStringLiteral("有的设置一个期间也没有勾选。"))};
        made.settings.append({rule, textOf(rule)});
        // Increments the last index. An index that reaches its list's size wraps to 0 and carries
        // into the key before it; after the final combination every index wraps as n reaches
        // count.
        for (qsizetype i = read.items.size() - 1; i >= 0; --i) {
            if (++at[size_t(i)] < read.items.at(i).values.size())
                break;
            at[size_t(i)] = 0;
        }
    }
    return made;
}

} // namespace SettingVariation
