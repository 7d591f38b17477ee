/*
 * Reads a sheet's rows into a StatementReading: it finds the first row that names enough known
 * columns, maps columns from header names with the user's choices laid over them, tells the
 * statement kind from the header, and then makes each later row a record, a refusal, a skip count
 * or a line around the table. TableReader holds the reading being built with the extra fee columns
 * and the cash-movement column. read() must run useHeader and then useChoices before any row,
 * since every cell is fetched through m_reading.columns. headerFieldCount, readStatementRows and
 * headerNamesOf expose the matching to the delimiter choice and the own export.
 */
#include "StatementTable.h"

#include "CellValues.h"
#include "KindWords.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

const QList<QPair<ImportField, QStringList>>& headerNames()
{
    // Within a list, an earlier name is preferred: with 日期 in column 0 and 交易日期 in column 3, Date
    // maps to column 3. Matching is by exact key, so 费率 and 赎回费率 never take each other's column.
    // ownExportHeader uses the first name of each list.
    static const QList<QPair<ImportField, QStringList>> names{
        {ImportField::Date, {"交易日期", "确认日期", "成交日期", "交收日期", "发生日期", "日期"}},
        {ImportField::Code, {"基金代码", "代码", "证券代码"}},
        {ImportField::Name, {"基金名称", "基金简称", "名称", "证券名称"}},
        {ImportField::Kind, {"交易类型", "业务类型", "类型", "业务名称", "操作", "买卖标志"}},
        {ImportField::Amount, {"确认金额", "金额", "申购金额", "成交金额"}},
        {ImportField::Shares, {"确认份额", "份额", "成交数量", "成交份额"}},
        {ImportField::UnitValue, {"确认净值", "成交净值", "净值", "成交价格", "成交均价"}},
        {ImportField::Fee, {"手续费", "佣金"}},
        {ImportField::FeeRate, {"费率"}},
        {ImportField::RedemptionFeeRate, {"赎回费率"}},
        {ImportField::Status, {"确认状态", "交易状态", "状态"}},
    };
    return names;
}

// The fees of a broker's statement besides the commission, summed into the record's fee.
const QStringList& otherFeeNames()
{
    // Each column with one of these names is summed into the record's fee together with the Fee
    // column.
    static const QStringList names{"印花税", "过户费", "经手费", "证管费",   "规费",     "交易规费",
                                   "结算费", "清算费", "其他费", "其他费用", "其他杂费", "附加费"};
    return names;
}

// A broker's signed cash movement of a row: where a payout's cash stands when its trade amount is 0.
const QStringList& cashMovementNames()
{
    // Only the first column named like this is used.
    static const QStringList names{"发生金额", "清算金额", "收付金额"};
    return names;
}

const QStringList& brokerHeaderNames()
{
    // statementKindOf counts how many header keys appear here and in the fund platform list to
    // tell the two kinds apart.
    static const QStringList names{"证券代码", "证券名称", "成交日期", "交收日期", "发生日期", "成交数量",
                                   "成交价格", "成交金额", "业务名称", "买卖标志", "佣金",     "操作"};
    return names;
}

const QStringList& fundPlatformHeaderNames()
{
    static const QStringList names{"基金代码", "基金名称", "基金简称", "确认日期", "确认份额",
                                   "确认金额", "确认净值", "业务类型", "确认状态", "申购金额"};
    return names;
}

// The columns of a payment app's bill, whose fund rows name a product instead of a fund.
const QStringList& paymentBillHeaderNames()
{
    static const QStringList names{"商品名称", "商品说明", "商品", "交易对方", "收/支"};
    return names;
}

// A header cell as its name: padding and a unit in brackets at its end dropped ("金额（元）" is "金额").
QString headerKey(const QString& cell)
{
    // The unit is dropped only when the bracket ends the cell, and only one bracketed group is
    // dropped; both ASCII and full-width brackets count.
    static const QRegularExpression unit(QStringLiteral("[(（][^()（）]*[)）]$"));
    QString key = cellText(cell);
    // Plain and ideographic spaces are removed anywhere in the name, so "交易 日期" matches 交易日期.
    key.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    return key.remove(unit);
}

struct ColumnMatch {
    QHash<ImportField, int> columns;
    QList<int> otherFees;
    int cashMovement = -1;
};

ColumnMatch matchedColumns(const QStringList& cells)
{
    ColumnMatch match;
    // Keeps the chosen name's position, so a later column replaces an earlier one only with a more
    // preferred name.
    QHash<ImportField, qsizetype> preference; // the position of the chosen name in its field's list
    for (int column = 0; column < cells.size(); ++column) {
        const QString key = headerKey(cells[column]);
        if (key.isEmpty())
            continue;
        if (otherFeeNames().contains(key))
            match.otherFees.append(column);
        // The first column with a cash-movement name wins; later ones are ignored.
        if (cashMovementNames().contains(key) && match.cashMovement < 0)
            match.cashMovement = column;
        // A column is tried against every field, and it may also be an extra fee column.
        for (const auto& [field, names] : headerNames()) {
            const qsizetype position = names.indexOf(key);
            if (position >= 0 && (!match.columns.contains(field) || position < preference.value(field))) {
                match.columns.insert(field, column);
                preference.insert(field, position);
            }
        }
    }
    return match;
}

bool namesHeader(const ColumnMatch& match)
{
    // At least three fields, one of them Date or Code: 名称, 类型 and 金额 alone don't make a header
    // row.
    return match.columns.size() >= 3 &&
           (match.columns.contains(ImportField::Date) || match.columns.contains(ImportField::Code));
}

QStringList headerCellsAsWritten(const QStringList& cells)
{
    QStringList header;
    for (const QString& cell : cells)
        header.append(cellText(cell));
    // Trailing empty cells are dropped so that padding doesn't spoil the exact comparison with the
    // own export header.
    while (!header.isEmpty() && header.last().isEmpty())
        header.removeLast();
    return header;
}

StatementKind statementKindOf(const QStringList& header)
{
    QStringList keys;
    for (const QString& cell : header)
        keys.append(headerKey(cell));
    if (keys == ownExportHeader())
        return StatementKind::OwnExport;
    const auto marks = [&keys](const QStringList& names) {
        return std::count_if(keys.cbegin(), keys.cend(), [&names](const QString& key) { return names.contains(key); });
    };
    const auto broker = marks(brokerHeaderNames());
    const auto fundPlatform = marks(fundPlatformHeaderNames());
    // Broker needs strictly more marks than fund platform; a tie with marks on both sides makes it
    // FundPlatform. Example: 证券代码, 成交日期 and 基金名称 give 2 to 1, so Broker.
    if (broker > 0 && broker > fundPlatform)
        return StatementKind::Broker;
    return fundPlatform > 0 ? StatementKind::FundPlatform : StatementKind::Other;
}

bool isPaymentBill(const SheetRows& rows)
{
    // Every cell of every row is scanned, not just a header: a bill column name, or a cell holding
    // the marker text of the bill's fund rows, is enough.
    for (const SheetRow& row : rows)
        for (const QString& cell : row.cells)
            if (paymentBillHeaderNames().contains(headerKey(cell)) || cell.contains(QStringLiteral("余额宝")))
                return true;
    return false;
}

QString paymentBillRefusal()
{
    return QStringLiteral(
        "这是支付应用的账单：基金的行只有商品说明（如“…-卖出至余额宝”）和金额，没有基金代码、份额和净值，"
        "认不出是哪只基金，所以不能导入。请改用基金销售平台导出的交易记录、券商的交割单，"
        "或本程序导出的交易记录（CSV 或 .xlsx 文件）。");
}

bool isBlankRow(const SheetRow& row)
{
    return std::all_of(row.cells.cbegin(), row.cells.cend(),
                       [](const QString& cell) { return cellText(cell).isEmpty(); });
}

// "-", "--" and "—" stand for no value in exports.
bool isDashes(const QString& text)
{
    // An empty text also passes this test, so empty cells and dashes both read as no value.
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar ch) { return ch == QLatin1Char('-') || ch == QChar(0x2014) || ch == QChar(0xFF0D); });
}

bool hasDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isDigit(); });
}

// A number cell of a row: nothing when the cell is empty or a dash, else its value or what is wrong with it.
struct NumberCell {
    // Neither a value nor a problem means the cell was empty or dashes.
    std::optional<double> value;
    QString problem;
};

class TableReader
{
public:
    explicit TableReader(const ReadChoices& choices) : m_choices(choices) {}

    StatementResult read(const SheetRows& rows);

private:
    void useHeader(const SheetRow& header);
    void useChoices();
    void readTableRow(const SheetRow& row);
    void readRecord(const SheetRow& row);
    // The row's kind, or nothing after the row was skipped or refused.
    std::optional<RecordKind> kindOfRow(const SheetRow& row);
    bool fillNumbers(const SheetRow& row, ImportedRecord& record);
    QString refusalOfIncomplete(const ImportedRecord& record) const;
    QString valueIn(const SheetRow& row, ImportField field) const;
    NumberCell numberIn(const SheetRow& row, int column, ImportField field, int decimals) const;
    bool looksLikeData(const SheetRow& row) const;
    void skip(const QString& why) { ++m_reading.skipped[why]; }
    void refuse(const SheetRow& row, const QString& reason) { m_reading.refused.append({row.line, reason}); }

    // A reference, so the choices must outlive the reader; readStatementRows keeps it for a single
    // call only.
    const ReadChoices& m_choices;
    StatementReading m_reading;
    QList<int> m_otherFees;
    int m_cashMovement = -1;
    QString m_missingColumns; // why every row is refused while a needed column is unknown
    // Counts rows taken as data, whether read, refused or skipped; zero refuses the whole file.
    int m_transactionRows = 0;
};

StatementResult TableReader::read(const SheetRows& rows)
{
    qsizetype first = 0;
    // The header is the first row that names a header; rows above it are never read as data.
    while (first < rows.size() && !namesHeader(matchedColumns(rows[first].cells)))
        ++first;
    const bool headerFound = first < rows.size();
    // With no header, the user's column choices alone let the file be read; otherwise a payment
    // bill gets its own message.
    if (!headerFound && m_choices.columns.isEmpty()) {
        if (isPaymentBill(rows))
            return {std::nullopt, paymentBillRefusal()};
        return {std::nullopt, QStringLiteral("找不到表头：没有一行写着交易日期、基金代码、交易类型等列名。"
                                             "请指定各列分别是什么。")};
    }
    if (headerFound)
        useHeader(rows[first]);
    else
        first = -1;
    for (qsizetype above = 0; above < first; ++above)
        m_reading.linesAroundTable += isBlankRow(rows[above]) ? 0 : 1;
    useChoices();
    // Checked again after the choices, since a bill with a header found but no Code column must
    // still be refused.
    if (!m_reading.columns.contains(ImportField::Code) && isPaymentBill(rows))
        return {std::nullopt, paymentBillRefusal()};
    m_reading.records.reserve(rows.size() - first);
    for (qsizetype at = first + 1; at < rows.size(); ++at)
        readTableRow(rows[at]);
    if (m_transactionRows == 0)
        return {std::nullopt,
                headerFound ? QStringLiteral("文件只有表头，没有交易记录。") : QStringLiteral("文件里没有交易记录。")};
    return {m_reading, {}};
}

void TableReader::useHeader(const SheetRow& header)
{
    const ColumnMatch match = matchedColumns(header.cells);
    m_reading.header = headerCellsAsWritten(header.cells);
    m_reading.columns = match.columns;
    m_reading.kind = statementKindOf(m_reading.header);
    m_otherFees = match.otherFees;
    m_cashMovement = match.cashMovement;
}

void TableReader::useChoices()
{
    for (auto chosen = m_choices.columns.cbegin(); chosen != m_choices.columns.cend(); ++chosen) {
        // A column the user assigned to a field is no longer summed as an extra fee.
        m_otherFees.removeAll(chosen.value());
        if (chosen.value() < 0)
            m_reading.columns.remove(chosen.key());
        else
            m_reading.columns.insert(chosen.key(), chosen.value());
    }
    if (m_choices.columns.contains(ImportField::Fee))
        m_otherFees.clear(); // the fee the user chose is the whole fee
    if (m_choices.columns.contains(ImportField::Amount))
        m_cashMovement = -1; // and so is the amount
    QStringList missing;
    // Date, Code and Kind are needed; while any of them is missing, every data row is refused with
    // one message, e.g. 不知道哪一列是类型，请指定。
    for (ImportField needed : {ImportField::Date, ImportField::Code, ImportField::Kind})
        if (!m_reading.columns.contains(needed))
            missing.append(fieldName(needed));
    if (!missing.isEmpty())
        m_missingColumns = QStringLiteral("不知道哪一列是%1，请指定。").arg(missing.join(QStringLiteral("、")));
}

void TableReader::readTableRow(const SheetRow& row)
{
    // Blank rows are dropped without being counted anywhere.
    if (isBlankRow(row))
        return;
    // A data row has digits in its date or code; only a row without them may be a header again.
    const bool dated = hasDigit(valueIn(row, ImportField::Date)) || hasDigit(valueIn(row, ImportField::Code));
    // A repeated header, such as one at the top of each printed page, is counted as skipped
    // instead of being refused as a bad record.
    if (!dated && namesHeader(matchedColumns(row.cells))) {
        skip(QStringLiteral("重复的表头"));
        return;
    }
    if (!looksLikeData(row)) {
        ++m_reading.linesAroundTable;
        return;
    }
    ++m_transactionRows;
    if (!m_missingColumns.isEmpty())
        refuse(row, m_missingColumns);
    else
        readRecord(row);
}

// Totals (共66笔记录, 合计), notes, dashes and page titles carry neither a date nor a code: no digit in
// either cell, or a single filled cell.
bool TableReader::looksLikeData(const SheetRow& row) const
{
    const auto filled = std::count_if(row.cells.cbegin(), row.cells.cend(),
                                      [](const QString& cell) { return !cellText(cell).isEmpty(); });
    // Fewer than two filled cells can't be a transaction row.
    if (filled < 2)
        return false;
    const bool dated = m_reading.columns.contains(ImportField::Date);
    const bool coded = m_reading.columns.contains(ImportField::Code);
    // With neither Date nor Code mapped, there is no digit test, so any row with two filled cells
    // is data; with the missing-columns message set, it is then refused.
    if (!dated && !coded)
        return true;
    return hasDigit(valueIn(row, ImportField::Date)) || hasDigit(valueIn(row, ImportField::Code));
}

QString TableReader::valueIn(const SheetRow& row, ImportField field) const
{
    const int column = m_reading.columns.value(field, -1);
    // A column past the row's end reads as empty, so short rows don't fail here.
    if (column < 0 || column >= row.cells.size())
        return {};
    const QString text = cellText(row.cells[column]);
    return isDashes(text) ? QString() : text;
}

void TableReader::readRecord(const SheetRow& row)
{
    // Status is checked first, so a failed or cancelled row is skipped before its code or date is
    // checked.
    if (const QString why = leftOutByStatus(valueIn(row, ImportField::Status)); !why.isEmpty()) {
        skip(why);
        return;
    }
    const bool broker = m_reading.kind == StatementKind::Broker;
    const QString codeText = valueIn(row, ImportField::Code);
    // Only the built-in kind words are consulted here, not the user's kindWords.
    if (codeText.isEmpty() && broker && !recordKindOfWord(valueIn(row, ImportField::Kind))) {
        skip(QStringLiteral("资金往来")); // a broker's cash transfers and interest name no security
        return;
    }
    if (codeText.isEmpty()) {
        refuse(row, QStringLiteral("缺少基金代码。"));
        return;
    }
    const auto code = cellCode(codeText);
    if (!code) {
        refuse(row, QStringLiteral("基金代码“%1”不是六位数字。").arg(codeText));
        return;
    }
    // A non-empty reason from brokerSecurityLeftOut skips the row under that reason instead of
    // refusing it.
    if (const QString security = broker ? brokerSecurityLeftOut(*code) : QString(); !security.isEmpty()) {
        skip(security);
        return;
    }
    // kindOfRow has already skipped or refused the row when it returns nothing.
    const auto kind = kindOfRow(row);
    if (!kind)
        return;
    const QString dateText = valueIn(row, ImportField::Date);
    const auto date = cellDate(dateText);
    if (!date) {
        refuse(row, dateText.isEmpty() ? QStringLiteral("缺少日期。") : QStringLiteral("日期“%1”无效。").arg(dateText));
        return;
    }
    // The numbers are still empty here; fillNumbers sets them, and it refuses the row on a bad
    // cell.
    ImportedRecord record{row.line, *date, *code, valueIn(row, ImportField::Name), *kind};
    if (!fillNumbers(row, record))
        return;
    if (const QString incomplete = refusalOfIncomplete(record); !incomplete.isEmpty())
        refuse(row, incomplete);
    else
        m_reading.records.append(record);
}

std::optional<RecordKind> TableReader::kindOfRow(const SheetRow& row)
{
    const QString text = valueIn(row, ImportField::Kind);
    if (text.isEmpty()) {
        refuse(row, QStringLiteral("缺少交易类型。"));
        return std::nullopt;
    }
    // The user's mapping comes before the built-in words; a mapping to nullopt skips the row and
    // returns nothing.
    if (const auto chosen = m_choices.kindWords.constFind(text); chosen != m_choices.kindWords.cend()) {
        if (!chosen.value())
            skip(QStringLiteral("选择跳过的类型"));
        return chosen.value();
    }
    if (const auto kind = recordKindOfWord(text))
        return kind;
    // Each unknown text is listed once, however many rows carry it, so the preview can ask for a
    // mapping.
    if (!m_reading.unknownKinds.contains(text))
        m_reading.unknownKinds.append(text);
    refuse(row, QStringLiteral("不认识的交易类型“%1”：请指定它是买入、卖出、分红还是跳过。").arg(text));
    return std::nullopt;
}

NumberCell TableReader::numberIn(const SheetRow& row, int column, ImportField field, int decimals) const
{
    // A wrong number is named as the file names its column.
    const QString name = column >= 0 && column < m_reading.header.size() && !m_reading.header[column].isEmpty()
                             ? m_reading.header[column]
                             : fieldName(field);
    // A column outside the row gives empty text, which reads as no value.
    const QString text = column >= 0 && column < row.cells.size() ? cellText(row.cells[column]) : QString();
    if (isDashes(text))
        return {};
    const auto number = cellNumber(text);
    if (!number)
        return {std::nullopt, QStringLiteral("%1“%2”不是数字。").arg(name, text)};
    if (*number < 0)
        return {std::nullopt, QStringLiteral("%1“%2”是负数。").arg(name, text)};
    // Negatives are refused since every kind's numbers are unsigned; the sign is carried by the
    // kind.
    return {roundedTo(*number, decimals), {}};
}

bool TableReader::fillNumbers(const SheetRow& row, ImportedRecord& record)
{
    const auto column = [this](ImportField field) { return m_reading.columns.value(field, -1); };
    // Yuan and shares are rounded to 2 decimals, unit value and rates to 4.
    const NumberCell amount = numberIn(row, column(ImportField::Amount), ImportField::Amount, 2);
    const NumberCell shares = numberIn(row, column(ImportField::Shares), ImportField::Shares, 2);
    const NumberCell unitValue = numberIn(row, column(ImportField::UnitValue), ImportField::UnitValue, 4);
    const NumberCell feeRate = numberIn(row, column(ImportField::FeeRate), ImportField::FeeRate, 4);
    const NumberCell redemptionFeeRate =
        numberIn(row, column(ImportField::RedemptionFeeRate), ImportField::RedemptionFeeRate, 4);
    QList<NumberCell> fees{numberIn(row, column(ImportField::Fee), ImportField::Fee, 2)};
    for (int other : std::as_const(m_otherFees))
        fees.append(numberIn(row, other, ImportField::Fee, 2));
    QList<NumberCell> all{amount, shares, unitValue, feeRate, redemptionFeeRate};
    all.append(fees);
    // The first problem found, in the order of this list, refuses the row and nothing of it is
    // kept.
    for (const NumberCell& number : all) {
        if (!number.problem.isEmpty()) {
            refuse(row, number.problem);
            return false;
        }
    }
    // Exports write 0 where a row has no shares or unit value (a payout, a cash line); no trade has either.
    const auto unlessZero = [](std::optional<double> value) { return value == 0.0 ? std::nullopt : value; };
    record.amount = amount.value;
    record.shares = unlessZero(shares.value);
    record.unitValue = unlessZero(unitValue.value);
    record.feeRate = feeRate.value;
    record.redemptionFeeRate = redemptionFeeRate.value;
    // Example: commission 5 plus stamp duty 1.23 gives fee 6.23; with every fee cell empty the fee
    // stays unset rather than 0.
    for (const NumberCell& fee : fees)
        if (fee.value)
            record.fee = roundedTo(record.fee.value_or(0) + *fee.value, 2);
    // A payout with no or 0 amount takes the broker's signed cash movement as its size: -12.5
    // becomes 12.5. The cell is read through cellNumber directly, so text there is ignored, not
    // refused.
    if (record.kind == RecordKind::Payout && record.amount.value_or(0) == 0 && m_cashMovement >= 0 &&
        m_cashMovement < row.cells.size()) {
        if (const auto cash = cellNumber(row.cells[m_cashMovement]); cash && *cash != 0)
            record.amount = roundedTo(std::abs(*cash), 2);
    }
    return true;
}

QString TableReader::refusalOfIncomplete(const ImportedRecord& record) const
{
    switch (record.kind) {
    case RecordKind::Purchase:
        // A purchase with either amount or shares is kept; an amount of 0 counts as present.
        return record.amount || record.shares ? QString() : QStringLiteral("买入缺少金额。");
    case RecordKind::Sale:
        // Shares are required for a sale: since 0 shares were cleared above, a sale of 0 shares is
        // refused too.
        if (record.shares)
            return {};
        return record.amount ? QStringLiteral("卖出只有金额、没有份额，不知道卖出了多少份。")
                             : QStringLiteral("卖出缺少份额。");
    case RecordKind::Payout:
        // A payout needs an amount above 0, unlike a purchase.
        return record.amount.value_or(0) > 0 ? QString() : QStringLiteral("现金分红缺少金额。");
    case RecordKind::ReinvestedPayout:
        return record.amount || record.shares ? QString() : QStringLiteral("红利再投资缺少份额和金额。");
    }
    return {};
}

} // namespace

int headerFieldCount(const QStringList& cells)
{
    const ColumnMatch match = matchedColumns(cells);
    // 0 unless the cells make a header, so chosenDelimiter scores a row only when it names one.
    return namesHeader(match) ? int(match.columns.size()) : 0;
}

StatementResult readStatementRows(const SheetRows& rows, const ReadChoices& choices)
{
    // A fresh reader for each call, so nothing carries over between files.
    return TableReader(choices).read(rows);
}

QStringList headerNamesOf(ImportField field)
{
    for (const auto& [named, names] : headerNames())
        if (named == field)
            return names;
    // A field missing from headerNames gives an empty list.
    return {};
}
