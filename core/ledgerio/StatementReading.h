#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What a statement row does to the ledger.
enum class RecordKind { Purchase, Sale, Payout, ReinvestedPayout };

// One row of a statement in the ledger's terms, read but not yet checked against the ledger.
struct ImportedRecord {
    int line = 0; // 1-based line of a text file, row of a sheet
    QDate date;
    QString code; // six digits
    QString name; // empty when the file has none
    RecordKind kind = RecordKind::Purchase;
    std::optional<double> amount;    // yuan: paid for a purchase, received for a sale or a payout
    std::optional<double> shares;    // confirmed shares
    std::optional<double> unitValue; // confirmed unit value
    std::optional<double> fee;       // yuan
    std::optional<double> feeRate;   // percent
    // Percent charged when a purchase's shares are sold; the ledger keeps it with the purchase.
    std::optional<double> redemptionFeeRate;
};

// A row that cannot become a record, with the reason in Chinese.
struct RefusedRow {
    int line = 0;
    QString reason;
};

// What a file was recognised as.
enum class StatementKind { OwnExport, FundPlatform, Broker, Other };

// The columns a statement can have; the header names of each are the reader's.
enum class ImportField { Date, Code, Name, Kind, Amount, Shares, UnitValue, Fee, FeeRate, RedemptionFeeRate, Status };

// What the user may correct in the preview (or on the command line) before reading again.
struct ReadChoices {
    // field -> 0-based column, over what the header says; a negative column: the file has no such column
    QHash<ImportField, int> columns;
    QHash<QString, std::optional<RecordKind>> kindWords; // a kind text -> record kind, nullopt: skip the row
};

// A statement read whole: nothing here has touched the database.
struct StatementReading {
    StatementKind kind = StatementKind::Other;
    QStringList header;              // the header row as found
    QHash<ImportField, int> columns; // the mapping used
    QList<ImportedRecord> records;
    QList<RefusedRow> refused;
    QMap<QString, int> skipped; // why rows were left out (Chinese, e.g. "失败或撤单") -> count
    QStringList unknownKinds;   // kind texts not understood; their rows are refused until mapped
    int linesAroundTable = 0;   // lines above the header and below the data, skipped
};

// A statement, or the reason in Chinese why the file as a whole cannot be read (size, kind, encoding...).
struct StatementResult {
    std::optional<StatementReading> reading;
    QString error;
};

// Reads a CSV/TSV text (any of the encodings people's programs write) or an .xlsx workbook, judged by content.
// The whole file is refused, with the reason, when it is over 100 MB (its size is looked at before it is
// read), empty, a header only, an old binary .xls, a payment app's bill, neither text nor a workbook, or
// has no header row and the choices name no columns. Rows are refused one by one otherwise; no filled row
// is left out without a count in `skipped` or `linesAroundTable`.
StatementResult readStatementFile(const QString& path, const ReadChoices& choices = {});
StatementResult readStatement(const QByteArray& content, const ReadChoices& choices = {});

// The short Chinese name of a field, as `--map 日期=交易日期,...` and the preview use it:
// 日期 代码 名称 类型 金额 份额 净值 手续费 费率 状态.
QString fieldName(ImportField field);
std::optional<ImportField> fieldNamed(const QString& name);
// Every field, in the order the preview and the own export list them.
QList<ImportField> importFields();

// The header the ledger's own export writes, in the column names the reader knows.
QStringList ownExportHeader();
// The kind text the own export writes for a record kind.
QString ownExportKindText(RecordKind kind);
