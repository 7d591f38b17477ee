/*
 * Turns the stored ledger and its valuation into one statement table and writes it out.
 * purchaseLines and eventLines each turn rows of the HoldingsView into StatementLines, with cells
 * in ownExportHeader's column order, and look the matching stored entries up by id.
 * ledgerStatement joins both lists, orders them by day, then by dayOrder, and moves the cells into
 * a SheetTable. exportLedger checks the file suffix, reads the records, values them as of `today`
 * and writes the table as xlsx or CSV.
 */
#include "LedgerExport.h"

#include "Database.h"
#include "LedgerReader.h"
#include "StatementReading.h"
#include "TableText.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// The decimals statements carry: yuan and shares to the fen and hundredth, unit values and rates to four.
constexpr int MoneyDecimals = 2;
constexpr int ValueDecimals = 4;

// The columns of ownExportHeader, in its order.
enum Column { Date, Code, Name, Kind, Amount, Shares, UnitValue, Fee, FeeRate, RedemptionFeeRate, ColumnCount };

// Indexed by Column, so its order must follow the enum; text columns take 0.
const QList<int> ColumnDecimals{
    0, 0, 0, 0, MoneyDecimals, MoneyDecimals, ValueDecimals, MoneyDecimals, ValueDecimals, ValueDecimals};

struct StatementLine {
    QDate date;
    int dayOrder = 0; // on one day payouts first, then purchases, then sales, as the valuation books them
    QList<SheetCell> cells;
};

// A text cell holds the same string as both its shown text and its value.
SheetCell textCell(const QString& text)
{
    return {text, text};
}

// A missing figure gives an empty cell; 1234.5 with 2 decimals gives the text "1234.50" and the
// value 1234.5.
SheetCell numberCell(std::optional<double> value, int decimals)
{
    if (!value)
        return {};
    return {QString::number(*value, 'f', decimals), *value};
}

StatementLine line(const QDate& date, int dayOrder, const QString& code, const QString& name, const QString& kind)
{
    // Every column gets a cell up front, so figures that are never set stay empty cells rather
    // than out of range.
    StatementLine line{date, dayOrder, QList<SheetCell>(ColumnCount)};
    line.cells[Date] = textCell(date.toString(Qt::ISODate));
    line.cells[Code] = textCell(code);
    line.cells[Name] = textCell(name);
    line.cells[Kind] = textCell(kind);
    return line;
}

void setNumber(StatementLine& line, Column column, std::optional<double> value)
{
    line.cells[column] = numberCell(value, ColumnDecimals.at(column));
}

// The pointers point into `entries` and hold only while that list lives unchanged; a repeated id
// keeps the later entry.
template <typename Entry>
QHash<qint64, const Entry*> byId(const QList<Entry>& entries)
{
    QHash<qint64, const Entry*> found;
    for (const Entry& entry : entries)
        found.insert(entry.id, &entry);
    return found;
}

// The view's purchases: those typed in or imported, and each purchase a plan made.
QList<StatementLine> purchaseLines(const LedgerRecords& records, const HoldingsView& view)
{
    const auto purchases = byId(records.purchases);
    const auto plans = byId(records.plans);
    QList<StatementLine> lines;
    for (const Holding& holding : view.purchases) {
        if (holding.isPlanPurchase()) {
            // The one row of a plan whose purchases cannot be worked out bought nothing.
            const PlanEntry* plan = plans.value(*holding.planId);
            if (!holding.planDay.isValid() || !plan)
                continue;
            // A plan row uses the holding's trading day and leaves shares and unit value empty, so
            // the import works them out again.
            StatementLine row = line(holding.purchaseDate, 1, holding.code, holding.name, QStringLiteral("定投"));
            setNumber(row, Amount, holding.amount);
            setNumber(row, FeeRate, plan->subscriptionFee);
            setNumber(row, RedemptionFeeRate, plan->redemptionFee);
            lines.append(row);
            continue;
        }
        const PurchaseEntry* purchase = purchases.value(holding.purchaseId);
        // A purchase without a stored entry or a valid date is dropped without being counted.
        if (!purchase || !purchase->date.isValid())
            continue;
        StatementLine row =
            line(purchase->date, 1, holding.code, holding.name, ownExportKindText(RecordKind::Purchase));
        setNumber(row, Amount, purchase->amount);
        setNumber(row, Shares, purchase->recordedShares);
        setNumber(row, UnitValue, purchase->recordedValue);
        setNumber(row, FeeRate, purchase->subscriptionFee);
        setNumber(row, RedemptionFeeRate, purchase->redemptionFee);
        lines.append(row);
    }
    return lines;
}

// The sales and payouts the view booked; a sale it could not book is counted in `unbooked`, not written as
// if it had happened.
QList<StatementLine> eventLines(const LedgerRecords& records, const HoldingsView& view, int& unbooked)
{
    const auto sales = byId(records.sales);
    const auto recordedPayouts = byId(records.recordedPayouts);
    QList<StatementLine> lines;
    for (const LedgerEvent& event : view.events) {
        // Splits are not written as rows.
        if (event.kind == LedgerEvent::Kind::Split)
            continue;
        if (event.kind == LedgerEvent::Kind::Sale) {
            const SaleEntry* sale = sales.value(event.saleId);
            // A sale the valuation flagged, or one with no stored entry, is counted and left out.
            if (!event.problem.isEmpty() || !sale) {
                ++unbooked;
                continue;
            }
            // The date comes from the stored sale entry, not from the event.
            StatementLine row = line(sale->date, 2, event.code, event.name, ownExportKindText(RecordKind::Sale));
            setNumber(row, Amount, event.amount);
            setNumber(row, Shares, event.shares);
            setNumber(row, UnitValue, event.unitValue);
            setNumber(row, FeeRate, sale->redemptionFee);
            lines.append(row);
            continue;
        }
        // A payout with a problem is dropped silently and is not counted in `unbooked`.
        if (!event.problem.isEmpty())
            continue;
        const bool reinvested = event.kind == LedgerEvent::Kind::ReinvestedPayout;
        StatementLine row = line(event.date, 0, event.code, event.name,
                                 ownExportKindText(reinvested ? RecordKind::ReinvestedPayout : RecordKind::Payout));
        setNumber(row, Amount, event.amount);
        const RecordedPayout* recorded = recordedPayouts.value(event.payoutId);
        // Only a reinvested payout that was recorded carries its confirmed shares; payouts leave
        // the fee-rate columns empty.
        if (reinvested && recorded)
            setNumber(row, Shares, recorded->shares);
        setNumber(row, UnitValue, event.unitValue);
        lines.append(row);
    }
    return lines;
}

} // namespace

SheetTable ledgerStatement(const LedgerRecords& records, const HoldingsView& view, int* unbookedSales)
{
    int unbooked = 0;
    QList<StatementLine> lines = purchaseLines(records, view) + eventLines(records, view, unbooked);
    // The stable sort keeps the input order within one day and order. A payout (0) and a sale (2)
    // on the same day come out payout first; two purchases on one day keep their order.
    std::stable_sort(lines.begin(), lines.end(), [](const StatementLine& a, const StatementLine& b) {
        return a.date != b.date ? a.date < b.date : a.dayOrder < b.dayOrder;
    });

    SheetTable table;
    table.title = QStringLiteral("交易记录");
    table.headers = ownExportHeader();
    table.decimals = ColumnDecimals;
    table.rows.reserve(lines.size());
    for (StatementLine& row : lines)
        table.rows.append(std::move(row.cells));
    // A null pointer is allowed when the caller does not need the count.
    if (unbookedSales)
        *unbookedSales = unbooked;
    return table;
}

LedgerExportResult exportLedger(Database& db, const QString& path, const QDate& today)
{
    LedgerExportResult result;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lowercased, so "Ledger.XLSX" is accepted; a name with no suffix is refused.
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx")) {
        result.error = QStringLiteral("导出的文件名要以 .csv 或 .xlsx 结尾：%1").arg(path);
        return result;
    }
    const auto records = readLedgerRecords(db, &result.error);
    // Whatever readLedgerRecords put in result.error is returned as it is.
    if (!records)
        return result;
    const SheetTable table = ledgerStatement(*records, valueHoldings(*records, today), &result.unbookedSales);
    QString failure;
    if (suffix == QLatin1String("xlsx")) {
        failure = writeXlsx(table, path);
    } else {
        // CSV gets the header row first, then each cell's text, with numbers already rounded by
        // their column's decimals.
        QList<QStringList> rows{table.headers};
        for (const QList<SheetCell>& cells : table.rows) {
            QStringList texts;
            for (const SheetCell& cell : cells)
                texts.append(cell.text);
            rows.append(texts);
        }
        failure = writeWholeFile(path, csvBytes(rows));
    }
    if (!failure.isEmpty()) {
        result.error = notWrittenText(path, failure);
        return result;
    }
    // Counts the rows written; it stays 0 on every error path.
    result.records = int(table.rows.size());
    return result;
}
