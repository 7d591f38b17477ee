/*
 * Turns a statement file or its bytes into a StatementReading by sending the content to a refusal
 * or to one of two readers. Content over the size limit, an old binary workbook, blank text or
 * bytes that don't decode is refused with a Chinese message. A zip container goes in as the first
 * worksheet's rows; other text is cut into rows under the delimiter that chosenDelimiter scores
 * best. Both paths end in readStatementRows, so sheets and text find headers and check rows the
 * same way.
 */
#include "StatementReading.h"

#include "StatementTable.h"
#include "StatementText.h"
#include "XlsxSheet.h"

#include <QFile>
#include <QFileInfo>

namespace {

// 100 MB in bytes, checked against the file size before reading and against the byte count in
// readStatement.
constexpr qint64 LargestStatement = qint64(100) * 1024 * 1024;

QString tooLargeRefusal(qint64 size)
{
    // One decimal of MB: 157286400 bytes shows as 150.0.
    return QStringLiteral("文件有 %1 MB，超过了 100 MB 的上限，不能导入。请只导出需要的时间段。")
        .arg(QString::number(double(size) / (1024 * 1024), 'f', 1));
}

bool isBinaryWorkbook(const QByteArray& bytes)
{
    // Only the fixed eight-byte signature at the very start matches; it is tested before the zip
    // and text paths so such a file gets the save-as advice.
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

bool isBlankText(const QString& text)
{
    // The byte order mark counts as blank, so a text of only a BOM and whitespace is refused as
    // empty.
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSpace() || ch == QChar(0xFEFF); });
}

// The delimiter under which a row of the text's start names the most fields as a header; when none does,
// the one that cuts the most rows into cells.
QChar chosenDelimiter(const QString& text)
{
    const QString sample = textSample(text);
    QChar best = statementDelimiters().first();
    // Header fields decide first and cut rows only break ties; starting below any real score makes
    // the first delimiter the fallback, and the strict > keeps the earlier delimiter on equal
    // scores. Example: 5 header fields under a comma beat 0 under a tab even if tabs cut more
    // rows.
    std::pair<int, qsizetype> bestScore{-1, -1};
    for (QChar delimiter : statementDelimiters()) {
        const SheetRows rows = delimitedRows(sample, delimiter);
        int headerFields = 0;
        qsizetype cutRows = 0;
        for (const SheetRow& row : rows) {
            headerFields = std::max(headerFields, headerFieldCount(row.cells));
            cutRows += row.cells.size() > 1 ? 1 : 0;
        }
        const std::pair<int, qsizetype> score{headerFields, cutRows};
        if (score > bestScore) {
            bestScore = score;
            best = delimiter;
        }
    }
    return best;
}

StatementResult readText(const QString& text, const ReadChoices& choices)
{
    // The delimiter is judged on the sample only, then the whole text is cut under it.
    return readStatementRows(delimitedRows(text, chosenDelimiter(text)), choices);
}

} // namespace

StatementResult readStatementFile(const QString& path, const ReadChoices& choices)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, QStringLiteral("找不到文件 %1。").arg(path)};
    if (info.size() > LargestStatement)
        return {std::nullopt, tooLargeRefusal(info.size())};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString())};
    return readStatement(file.readAll(), choices);
}

StatementResult readStatement(const QByteArray& content, const ReadChoices& choices)
{
    if (content.size() > LargestStatement)
        return {std::nullopt, tooLargeRefusal(content.size())};
    if (isBinaryWorkbook(content))
        return {std::nullopt, QStringLiteral("这是旧版 Excel 工作簿（.xls），无法直接读取。"
                                             "请在 Excel 或 WPS 里把它另存为 .xlsx 或 CSV 文件后再导入。")};
    // Only the workbook's first worksheet is read; an empty sheet is refused here before any
    // header search.
    if (isZipContainer(content)) {
        const XlsxRows sheet = firstWorksheetRows(content);
        if (!sheet.rows)
            return {std::nullopt, sheet.error};
        if (sheet.rows->isEmpty())
            return {std::nullopt, QStringLiteral("工作簿的第一张工作表是空的。")};
        return readStatementRows(*sheet.rows, choices);
    }
    const auto text = decodedStatementText(content);
    if (!text)
        return {std::nullopt, QStringLiteral("文件既不是 CSV 文本，也不是 .xlsx 工作簿，无法读取。")};
    if (isBlankText(*text))
        return {std::nullopt, QStringLiteral("文件是空的。")};
    return readText(*text, choices);
}

QString fieldName(ImportField field)
{
    switch (field) {
    case ImportField::Date:
        return QStringLiteral("日期");
    case ImportField::Code:
        return QStringLiteral("代码");
    case ImportField::Name:
        return QStringLiteral("名称");
    case ImportField::Kind:
        return QStringLiteral("类型");
    case ImportField::Amount:
        return QStringLiteral("金额");
    case ImportField::Shares:
        return QStringLiteral("份额");
    case ImportField::UnitValue:
        return QStringLiteral("净值");
    case ImportField::Fee:
        return QStringLiteral("手续费");
    case ImportField::FeeRate:
        return QStringLiteral("费率");
    case ImportField::RedemptionFeeRate:
        return QStringLiteral("赎回费率");
    case ImportField::Status:
        return QStringLiteral("状态");
    }
    return {};
}

std::optional<ImportField> fieldNamed(const QString& name)
{
    // The given name is trimmed, so " 日期 " gives Date; an unknown name gives nullopt.
    for (ImportField field : importFields())
        if (fieldName(field) == name.trimmed())
            return field;
    return std::nullopt;
}

QList<ImportField> importFields()
{
    return {ImportField::Date,      ImportField::Code,
            ImportField::Name,      ImportField::Kind,
            ImportField::Amount,    ImportField::Shares,
            ImportField::UnitValue, ImportField::Fee,
            ImportField::FeeRate,   ImportField::RedemptionFeeRate,
            ImportField::Status};
}

QStringList ownExportHeader()
{
    QStringList header;
    // Each field except Status contributes the first name of its list, so Date gives 交易日期;
    // statementKindOf treats a header as the own export only when its keys equal this list in
    // order.
    for (ImportField field : importFields())
        if (field != ImportField::Status)
            header.append(headerNamesOf(field).first());
    return header;
}

QString ownExportKindText(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Purchase:
        return QStringLiteral("申购");
    case RecordKind::Sale:
        return QStringLiteral("赎回");
    case RecordKind::Payout:
        return QStringLiteral("现金分红");
    case RecordKind::ReinvestedPayout:
        return QStringLiteral("红利再投资");
    }
    return {};
}
