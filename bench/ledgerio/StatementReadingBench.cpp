// Reading a statement of 10,000 rows into records, nothing stored: a fund platform's statement as GBK
// text (units stuck on, a status column) and the same rows as an .xlsx workbook (shared strings, day
// numbers, codes as numbers). The import's own benchmark adds the checking and storing on top of this.

#include "StatementReading.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// Both generators write this many data rows, and readStatementBytes skips the run when the reading
// does not yield exactly this many records.
constexpr int RowCount = 10000;

QString kindOfRow(int row)
{
    // Rows 9, 19, 29 and so on are sales and the rest are purchases, so 10,000 rows give 1,000
    // sales and 9,000 purchases.
    return row % 10 == 9 ? QStringLiteral("卖基金") : QStringLiteral("买基金");
}

QByteArray statementText()
{
    QString text =
        QStringLiteral("基金交易明细\r\n确认日期,基金代码,基金简称,业务类型,确认状态,确认份额,确认金额,手续费,"
                       "确认净值\r\n");
    const QDate first(2016, 1, 4);
    // Dates advance one day every four rows, so row 9999 falls 2,499 days after the first. Codes
    // cycle through 300 funds padded to six digits, so row 7 gets "000007". Shares and amounts
    // carry their unit suffixes.
    for (int row = 0; row < RowCount; ++row)
        text += QStringLiteral("%1,%2,基金%3,%4,确认成功,%5份,%6元,1.50元,1.2345\r\n")
                    .arg(first.addDays(row / 4).toString(Qt::ISODate))
                    .arg(row % 300, 6, 10, QLatin1Char('0'))
                    .arg(row % 300)
                    .arg(kindOfRow(row))
                    .arg(100.0 + row % 97, 0, 'f', 2)
                    .arg(1000.0 + row % 89, 0, 'f', 2);
    // GB18030 is a superset of GBK, so the Chinese text comes out as GBK bytes.
    return QStringEncoder("GB18030").encode(text);
}

QByteArray statementWorkbook()
{
    // The folder and the file are deleted when this function returns, after the file's bytes have
    // been copied into memory.
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("statement.xlsx")).toLocal8Bit();
    lxw_workbook* workbook = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    const char* header[] = {"确认日期", "基金代码", "基金简称", "业务类型", "确认份额", "确认金额", "确认净值"};
    // The workbook has seven columns and no status column, unlike the text statement.
    for (lxw_col_t column = 0; column < 7; ++column)
        worksheet_write_string(sheet, 0, column, header[column], nullptr);
    for (int row = 0; row < RowCount; ++row) {
        const lxw_row_t at = lxw_row_t(row + 1);
        worksheet_write_number(sheet, at, 0, 42373 + row / 4, nullptr); // from 2016-01-04
        // The code is written as a number, so row 7 is stored as 7 rather than "000007".
        worksheet_write_number(sheet, at, 1, row % 300, nullptr);
        worksheet_write_string(sheet, at, 2, qPrintable(QStringLiteral("基金%1").arg(row % 300)), nullptr);
        worksheet_write_string(sheet, at, 3, qPrintable(kindOfRow(row)), nullptr);
        worksheet_write_number(sheet, at, 4, 100.0 + row % 97, nullptr);
        worksheet_write_number(sheet, at, 5, 1000.0 + row % 89, nullptr);
        worksheet_write_number(sheet, at, 6, 1.2345, nullptr);
    }
    // Empty content never passes the whole-read check, so a failed write shows up as a skipped
    // benchmark.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return {};
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void readStatementBytes(benchmark::State& state, const QByteArray& content)
{
    for (auto _ : state) {
        const StatementResult result = readStatement(content);
        if (!result.reading || result.reading->records.size() != RowCount) {
            state.SkipWithError("the statement was not read whole");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void gbkText(benchmark::State& state)
{
    // The content is static, so it is built once per process and never inside the timed loop.
    static const QByteArray content = statementText();
    readStatementBytes(state, content);
}
BENCHMARK(gbkText)->Unit(benchmark::kMillisecond);

void xlsxWorkbook(benchmark::State& state)
{
    static const QByteArray content = statementWorkbook();
    readStatementBytes(state, content);
}
BENCHMARK(xlsxWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
