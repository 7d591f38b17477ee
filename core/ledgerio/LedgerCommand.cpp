/*
 * Runs the command line's ledger import and export. parse turns the arguments into Options or an
 * error text. run reports that error together with the usage, opens the program's database and
 * hands the options to runImport or runExport. runImport reads the statement through
 * readWithChoices, which reads the file a second time when --map names must be found in its
 * header. It then checks or imports the rows and prints the same summary lines as the preview.
 * Each path ends in one of the exit codes Done, RowsRefused, BadArguments or Failed.
 */
#include "LedgerCommand.h"

#include "Database.h"
#include "ImportSummary.h"
#include "LedgerExport.h"
#include "LedgerImport.h"
#include "ProgramDatabase.h"

#include <QFileInfo>
#include <QTextStream>

namespace LedgerCommand {

namespace {

// The names `--map` takes, as its help and its refusal list them.
QString fieldNames()
{
    // Space-separated and in importFields' order; both usage and the unknown-field refusal show
    // this list.
    QStringList names;
    for (ImportField field : importFields())
        names.append(fieldName(field));
    return names.join(QLatin1Char(' '));
}

Parsed refuse(const QString& error)
{
    return Parsed{std::nullopt, error};
}

// The record kind a --kind word names; nullopt inside: skip the row. Outer nullopt: no such word.
std::optional<std::optional<RecordKind>> kindNamed(const QString& word)
{
    // Matching is exact and case-sensitive: skip gives an outer value holding no kind, while Skip
    // or buy gives no outer value at all.
    if (word == QLatin1String("purchase"))
        return std::optional(RecordKind::Purchase);
    if (word == QLatin1String("sale"))
        return std::optional(RecordKind::Sale);
    if (word == QLatin1String("payout"))
        return std::optional(RecordKind::Payout);
    if (word == QLatin1String("reinvest"))
        return std::optional(RecordKind::ReinvestedPayout);
    if (word == QLatin1String("skip"))
        return std::optional<RecordKind>();
    return std::nullopt;
}

// "a=b,c=d" as pairs; false when a part has no "=" or an empty side.
bool splitPairs(const QString& text, QList<std::pair<QString, QString>>* pairs)
{
    // Empty parts are skipped, so a trailing comma is fine. Only the first = splits, so a=b=c
    // pairs a with b=c. The parts =b, a= and a all fail, and so does a text that holds no pair.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals <= 0 || equals == part.size() - 1)
            return false;
        pairs->append({part.left(equals).trimmed(), part.mid(equals + 1).trimmed()});
    }
    return !pairs->isEmpty();
}

// The 0-based column a --map value names in the header: its text, or a 1-based column number.
std::optional<int> columnNamed(const QString& name, const QStringList& header)
{
    // A number is taken as a column number before any header text: 3 is index 2, while 0 or -1 is
    // refused rather than looked up. Otherwise the first header cell that equals the name after
    // trimming wins.
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    if (isNumber)
        return number >= 1 ? std::optional(number - 1) : std::nullopt;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (header.at(i).trimmed() == name)
            return int(i);
    }
    return std::nullopt;
}

void writeLines(QTextStream& out, const QStringList& lines)
{
    for (const QString& line : lines)
        out << line << '\n';
}

// Reads the file with the command's choices; the --map names are found in the header the reader finds.
// nullopt after telling err why not.
std::optional<StatementReading> readWithChoices(const Options& options, QTextStream& err)
{
    ReadChoices choices;
    choices.kindWords = options.kindWords;
    StatementResult result = readStatementFile(options.path, choices);
    if (!options.columns.isEmpty()) {
        // When the first read failed there is no header, so only column numbers resolve, and a
        // name gives the error with a hint.
        const QStringList header = result.reading ? result.reading->header : QStringList();
        for (const auto& [field, name] : options.columns) {
            const std::optional<int> column = columnNamed(name, header);
            if (!column) {
                err << (result.reading
                            ? QStringLiteral("表头里没有“%1”这一列（--map %2=%1）。").arg(name, fieldName(field))
                            : result.error + QStringLiteral("（--map 只能用列号，如 %1=3）").arg(fieldName(field)))
                    << '\n';
                return std::nullopt;
            }
            choices.columns.insert(field, *column);
        }
        // The second read uses the resolved columns, and its result replaces the first one in
        // deciding success.
        result = readStatementFile(options.path, choices);
    }
    if (!result.reading) {
        err << result.error << '\n';
        return std::nullopt;
    }
    return result.reading;
}

int runImport(const Options& options, Database& db, const QDate& today, QTextStream& out, QTextStream& err)
{
    const std::optional<StatementReading> reading = readWithChoices(options, err);
    if (!reading)
        return BadArguments;
    LedgerImport import(db, today);
    // A dry run only checks the rows. A real run stores them, and leaves refused rows out only
    // with --skip-bad. nullopt carries an error from LedgerImport, which is reported as Failed.
    const auto outcome = options.dryRun ? import.check(*reading) : import.import(*reading, options.skipBad);
    if (!outcome) {
        err << import.errorString() << '\n';
        return Failed;
    }
    writeLines(out, importSummaryLines(*reading, *outcome));
    // When a real run stored nothing, the user is told that --skip-bad would import the other
    // rows.
    if (outcome->stored)
        out << QStringLiteral("已导入 %1 条交易记录。").arg(outcome->recordCount()) << '\n';
    else if (!options.dryRun)
        out << QStringLiteral("有不能导入的行，什么也没有导入。不导入这些行请加 --skip-bad。") << '\n';
    // RowsRefused is returned whenever any row was refused, including in a dry run and after
    // --skip-bad stored the rest.
    return outcome->refused.isEmpty() ? Done : RowsRefused;
}

int runExport(const Options& options, Database& db, const QDate& today, QTextStream& out, QTextStream& err)
{
    const LedgerExportResult result = exportLedger(db, options.path, today);
    if (!result.error.isEmpty()) {
        err << result.error << '\n';
        return Failed;
    }
    out << QStringLiteral("已导出 %1 条交易记录到 %2。").arg(result.records).arg(options.path) << '\n';
    // Sales that could not be booked are reported, but the export still ends in Done.
    if (result.unbookedSales > 0)
        out << QStringLiteral("有 %1 笔卖出没能入账（份额不够或没有净值），没有导出。").arg(result.unbookedSales)
            << '\n';
    return Done;
}

} // namespace

QString usage()
{
    // %1 is filled from fieldNames(), so the --map line lists every field name.
    return QStringLiteral(
               "用法：quillmere ledger import 文件 [--dry-run] [--skip-bad] [--map 日期=交易日期,...] [--kind "
               "词=purchase,...]\n"
               "      quillmere ledger export 文件（.csv 或 .xlsx）\n"
               "  import     把对账单（CSV 或 .xlsx）里的交易记录导入账本；有不能导入的行时什么也不导入\n"
               "  --dry-run  只显示将导入什么，不导入\n"
               "  --skip-bad 不导入不能导入的行，导入其余的\n"
               "  --map      指定某项在哪一列：%1，列用表头文字或列号\n"
               "  --kind     指定交易类型的意思：purchase 买入、sale 卖出、payout 分红、reinvest 红利再投资、skip "
               "跳过\n"
               "  export     把账本里的买入、定投、卖出和分红写成可以再导入的文件\n")
        .arg(fieldNames());
}

Parsed parse(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return refuse(QStringLiteral("要给出 import 或 export"));
    Options options;
    // The first argument is the action; anything other than export must be import, and the
    // options' action is changed only for export.
    const QString& action = arguments.first();
    if (action == QLatin1String("export"))
        options.action = Options::Action::Export;
    else if (action != QLatin1String("import"))
        return refuse(QStringLiteral("不认识的操作 %1，要用 import 或 export").arg(action));
    bool mapGiven = false;
    bool kindGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Every argument that starts with -- counts as an option, so export refuses all of them
        // and no file name may start with --.
        const bool importOnly = argument.startsWith(QLatin1String("--"));
        if (importOnly && options.action == Options::Action::Export)
            return refuse(QStringLiteral("export 不接受参数 %1").arg(argument));
        if (argument == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (argument == QLatin1String("--skip-bad")) {
            options.skipBad = true;
        } else if (argument == QLatin1String("--map") || argument == QLatin1String("--kind")) {
            const bool map = argument == QLatin1String("--map");
            // --map and --kind may each come only once. All their pairs sit in the next argument,
            // which the loop then skips.
            if ((map && mapGiven) || (!map && kindGiven))
                return refuse(QStringLiteral("参数 %1 给了两次").arg(argument));
            QList<std::pair<QString, QString>> pairs;
            if (i + 1 >= arguments.size() || !splitPairs(arguments.at(i + 1), &pairs))
                return refuse(QStringLiteral("参数 %1 后面要写 名称=值,名称=值").arg(argument));
            ++i;
            for (const auto& [name, value] : std::as_const(pairs)) {
                if (map) {
                    // One unknown field name refuses the whole command and lists the names that
                    // are allowed.
                    const std::optional<ImportField> field = fieldNamed(name);
                    if (!field)
                        return refuse(QStringLiteral("--map 里不认识的项 %1（可用：%2）").arg(name, fieldNames()));
                    options.columns.append({*field, value});
                } else {
                    const auto kind = kindNamed(value);
                    if (!kind)
                        return refuse(QStringLiteral("--kind 里 %1 的意思 %2 不认识（可用：purchase sale payout "
                                                     "reinvest skip）")
                                          .arg(name, value));
                    options.kindWords.insert(name, *kind);
                }
            }
            mapGiven = mapGiven || map;
            kindGiven = kindGiven || !map;
        } else if (importOnly) {
            return refuse(QStringLiteral("不认识的参数 %1").arg(argument));
        } else if (options.path.isEmpty()) {
            // The first plain argument is the file; a second one is refused.
            options.path = argument;
        } else {
            return refuse(QStringLiteral("只能给一个文件，多了 %1").arg(argument));
        }
    }
    if (options.path.isEmpty())
        return refuse(QStringLiteral("要给出文件名"));
    // The suffix is checked case-insensitively and only for export; import accepts any file name.
    const QString suffix = QFileInfo(options.path).suffix().toLower();
    if (options.action == Options::Action::Export && suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))
        return refuse(QStringLiteral("导出的文件名要以 .csv 或 .xlsx 结尾：%1").arg(options.path));
    return Parsed{options, QString()};
}

int run(const QStringList& arguments, const Settings& settings, const QDate& today, QTextStream& out, QTextStream& err)
{
    const Parsed parsed = parse(arguments);
    if (!parsed.options) {
        err << parsed.error << '\n' << usage();
        return BadArguments;
    }
    // The database is opened before either action runs, so an export also fails when it cannot be
    // opened.
    Database db;
    QString error;
    if (!openProgramDatabase(db, settings, &error)) {
        err << error << '\n';
        return Failed;
    }
    const Options& options = *parsed.options;
    return options.action == Options::Action::Import ? runImport(options, db, today, out, err)
                                                     : runExport(options, db, today, out, err);
}

} // namespace LedgerCommand
