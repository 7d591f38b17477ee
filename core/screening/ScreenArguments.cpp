/*
 * Reads the screening commands' arguments into a Screen: readOptions splits the command line into
 * one value per option name, then readScreen picks the rule and hands --periods and --categories
 * to periodsOf and categoriesOf. Those helpers check each item against the key tables, so the
 * resulting choices hold only denominators and categories that Rule4433 accepts. periodsText turns
 * ticked periods back into the --periods form that periodsOf reads. The key tables' order must
 * match the Rule4433 enums, because an array index is cast straight to an enum value.
 */
#include "ScreenArguments.h"

#include "Database.h"
#include "ProgramDatabase.h"
#include "Settings.h"

#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <array>

namespace ScreenArguments {

namespace {

// The --periods keys in Rule4433::Period order.
const std::array<const char*, Rule4433::PeriodCount> PeriodKeys{"3y", "2y", "1y", "6m", "3m", "1m", "1w"};
// The --categories keys in Rule4433::Category order.
const std::array<const char*, Rule4433::CategoryCount> CategoryKeys{"open", "stock", "allocation",
                                                                    "bond", "money", "closed"};

// Each comma-separated item is "key:denominator". A period not named stays unticked, so --periods
// replaces the initial ticks entirely. For example, "2y:4,1y:4" ticks only periods[1] and
// periods[2], each with "4".
std::optional<std::array<Rule4433::PeriodChoice, Rule4433::PeriodCount>> periodsOf(const QString& text)
{
    std::array<Rule4433::PeriodChoice, Rule4433::PeriodCount> periods;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // A bad denominator or a missing colon refuses the whole text. A third part, as in
        // "2y:4:1", also refuses it.
        if (parts.size() != 2 || !isDenominator(parts.at(1).trimmed()))
            return std::nullopt;
        const std::optional<Rule4433::Period> period = periodOfKey(parts.at(0).trimmed());
        if (!period)
            return std::nullopt;
        // Naming the same key twice keeps the later denominator.
        periods[size_t(*period)] = {true, parts.at(1).trimmed()};
    }
    return periods;
}

std::optional<std::array<bool, Rule4433::CategoryCount>> categoriesOf(const QString& text)
{
    // Naming a category twice just ticks it again.
    std::array<bool, Rule4433::CategoryCount> categories{};
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto key = std::find_if(CategoryKeys.begin(), CategoryKeys.end(),
                                      [&](const char* k) { return item.trimmed() == QLatin1String(k); });
        if (key == CategoryKeys.end())
            return std::nullopt;
        categories[size_t(key - CategoryKeys.begin())] = true;
    }
    // A text with no real items, such as "," or an empty value, is refused, so the rule is never
    // run with no category ticked.
    if (std::none_of(categories.begin(), categories.end(), [](bool ticked) { return ticked; }))
        return std::nullopt;
    return categories;
}

ParsedScreen refuse(const QString& error)
{
    return ParsedScreen{std::nullopt, error};
}

} // namespace

// The regex rejects "4abc", which the window would read as 4. portion() then rejects any number
// that rounds below 1: "0.4" rounds to 0 and is refused, while "2.5" rounds half to even to 2 and
// is accepted.
bool isDenominator(const QString& text)
{
    // The window takes the leading number of whatever is typed; a command line says exactly what it means.
    static const QRegularExpression number(QStringLiteral("\\A[0-9]+(\\.[0-9]+)?\\z"));
    return number.match(text).hasMatch() && Rule4433::portion(1, text).has_value();
}

std::optional<Rule4433::Period> periodOfKey(const QString& key)
{
    // The match is exact and does not trim; periodsOf trims before calling.
    const auto found =
        std::find_if(PeriodKeys.begin(), PeriodKeys.end(), [&](const char* k) { return key == QLatin1String(k); });
    if (found == PeriodKeys.end())
        return std::nullopt;
    // The index into PeriodKeys becomes the enum value, so the two orders must agree.
    return Rule4433::Period(found - PeriodKeys.begin());
}

QString keyOfPeriod(Rule4433::Period period)
{
    return QLatin1String(PeriodKeys[size_t(period)]);
}

QString periodsText(const std::array<Rule4433::PeriodChoice, Rule4433::PeriodCount>& periods)
{
    QStringList ticked;
    for (size_t p = 0; p < periods.size(); ++p) {
        if (periods[p].ticked)
            ticked.append(QLatin1String(PeriodKeys[p]) + QLatin1Char(':') + periods[p].denominator);
    }
    return ticked.join(QLatin1Char(','));
}

Options readOptions(const QStringList& arguments, const QStringList& known)
{
    Options options;
    // Arguments are read in pairs, so the value is whatever follows the name, even if it begins
    // with "--".
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        // An unknown name is reported before a missing value, so an odd trailing word is reported
        // as unknown.
        if (!known.contains(name))
            return Options{{}, QStringLiteral("不认识的参数 %1").arg(name)};
        if (i + 1 >= arguments.size())
            return Options{{}, QStringLiteral("参数 %1 缺少值").arg(name)};
        if (options.values.contains(name))
            return Options{{}, QStringLiteral("参数 %1 给了两次").arg(name)};
        options.values.insert(name, arguments.at(i + 1));
    }
    return options;
}

ParsedScreen readScreen(const Options& options)
{
    const QString periods = QStringLiteral("--periods");
    const QString categories = QStringLiteral("--categories");
    const QString formula = QStringLiteral("--formula");
    const QString top = QStringLiteral("--top");
    Screen screen;
    // A missing --rule gives an empty value, which falls into the final refusal.
    const QString rule = options.value(QStringLiteral("--rule"));
    if (rule == QLatin1String("4433")) {
        screen.rule = Screen::Rule::Rule4433;
        // Options that belong to the other rule are refused rather than ignored.
        if (options.has(formula) || options.has(top))
            return refuse(QStringLiteral("--formula 和 --top 只用于 --rule weighted"));
        if (options.has(periods)) {
            const auto ticked = periodsOf(options.value(periods));
            if (!ticked)
                return refuse(QStringLiteral("--periods 的写法是 2y:4,1y:4,6m:3（期间：分母，分母是不小于 1 的数）"));
            // Without --periods, or without --categories, that part keeps the Choices::initial()
            // value set in Screen.
            screen.choices.periods = *ticked;
        }
        if (options.has(categories)) {
            const auto ticked = categoriesOf(options.value(categories));
            if (!ticked)
                return refuse(
                    QStringLiteral("--categories 要给出 open stock allocation bond money closed 中的一个或几个"));
            screen.choices.categories = *ticked;
        }
    } else if (rule == QLatin1String("weighted")) {
        screen.rule = Screen::Rule::Weighted;
        if (options.has(periods) || options.has(categories))
            return refuse(QStringLiteral("--periods 和 --categories 只用于 --rule 4433"));
        // An empty name is left for the caller to replace with the window's starting formula.
        screen.formulaName = options.value(formula).trimmed();
        if (options.has(top)) {
            bool ok = false;
            // toInt fails on "1.5" or on trailing text, so only plain integers reach the range
            // check.
            screen.top = options.value(top).toInt(&ok);
            if (!ok || screen.top < 1 || screen.top > Screen::MaximumTop)
                return refuse(QStringLiteral("--top 必须是 1 到 100 的整数"));
        }
    } else {
        return refuse(QStringLiteral("--rule 必须是 4433 或 weighted"));
    }
    return ParsedScreen{screen, QString()};
}

QDate dateOf(const QString& text)
{
    static const QRegularExpression isoDate(QStringLiteral("\\A[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"));
    // The regex rejects unpadded or trailing text first. fromString then returns an invalid date
    // for impossible days, such as month 13.
    if (!isoDate.match(text).hasMatch())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString screenOptionsUsage()
{
    return QStringLiteral("  --periods   勾选的期间和分母：3y 2y 1y 6m 3m 1m 1w\n"
                          "  --categories 筛选的类别：open stock allocation bond money closed\n"
                          "  --top       加权筛选法选前几名（1 到 100，默认 10）\n");
}

bool openDatabase(Database& db, const Settings& settings, QTextStream& err)
{
    QString error;
    // The error text comes from openProgramDatabase and is printed as it is.
    if (openProgramDatabase(db, settings, &error))
        return true;
    err << error << '\n';
    return false;
}

} // namespace ScreenArguments
