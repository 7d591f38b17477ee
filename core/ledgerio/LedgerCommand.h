#pragma once

#include "Settings.h"
#include "StatementReading.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// `quillmere ledger import|export`: the ledger's records in and out without a window, on the same code as
// "导入交易记录…" and "导出交易记录…" (readStatementFile, LedgerImport, exportLedger, importSummaryLines).
namespace LedgerCommand {

enum ExitCode { Done = 0, Failed = 1, BadArguments = 2, RowsRefused = 4 };

struct Options {
    enum class Action { Import, Export };
    Action action = Action::Import;
    QString path;
    bool dryRun = false;
    bool skipBad = false;
    // --map 日期=交易日期,...: a field's short name and the header text (or 1-based column number) it reads.
    QList<std::pair<ImportField, QString>> columns;
    // --kind 词=purchase,...
    QHash<QString, std::optional<RecordKind>> kindWords;
};

// The options, or the reason the arguments are refused.
struct Parsed {
    std::optional<Options> options;
    QString error;
};
Parsed parse(const QStringList& arguments);
QString usage();

// Runs the command with the arguments after "ledger": the preview (and what was stored) on out, problems on
// err. Returns Done, RowsRefused when rows were refused (stored only with --skip-bad), BadArguments for bad
// arguments or a file that cannot be read, Failed when the database or the written file failed.
int run(const QStringList& arguments, const Settings& settings, const QDate& today, QTextStream& out, QTextStream& err);

} // namespace LedgerCommand
