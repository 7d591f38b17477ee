/*
 * Builds .xlsx workbooks in a temporary folder with libxlsxwriter, reads them back through
 * readStatementFile or readStatement, and checks the records, the refused rows and the error texts
 * that come out. readsFirstWorksheet runs twice on the same sheet, once with the shared string
 * table and once in constant-memory mode, where strings are written inline. The refusal tests
 * cover an empty first sheet, a header with no rows and a zip signature with nothing behind it.
 * Each test writes its own file, so the tests share no state.
 */
#include "StatementReading.h"

#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

// .xlsx statements as spreadsheet programs write them: a merged title above the header, dates as day
// numbers and as text, codes as numbers, formulas with their cached values, a merged cell over two rows,
// totals below, a second sheet that is not read. Strings shared or inline (as a streaming writer puts
// them).
class XlsxStatementTest : public QObject
{
    Q_OBJECT

private slots:
    void readsFirstWorksheet_data();
    void readsFirstWorksheet();
    void refusesWorkbookWithoutRecords_data();
    void refusesWorkbookWithoutRecords();
    void refusesBrokenWorkbook();
};

namespace {

// Lays out the first sheet: row 0 a merged title, row 1 a seven-column header, rows 2 to 5
// records, row 6 totals. It then adds a second sheet holding only header words; the expected
// results contain first-sheet rows only, so the reader must stop at the first sheet.
void writeStatementSheet(lxw_workbook* workbook)
{
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "交易记录");
    lxw_format* day = workbook_add_format(workbook);
    format_set_num_format(day, "yyyy-mm-dd");
    // The title sits above the header and must be skipped; readsFirstWorksheet counts it as one of
    // the two linesAroundTable.
    worksheet_merge_range(sheet, 0, 0, 0, 5, "基金交易记录", nullptr);
    const char* header[] = {"交易日期", "基金代码", "基金名称", "交易类型", "确认金额", "确认份额", "备注"};
    for (lxw_col_t column = 0; column < 7; ++column)
        worksheet_write_string(sheet, 1, column, header[column], nullptr);

    // A day number with a date format; the test expects it as the first record's date, so the
    // reader must turn serial numbers into dates.
    worksheet_write_number(sheet, 2, 0, 45352, day); // 2024-03-01
    // Stored as the number 1, yet the test expects code "000001", so the reader must restore the
    // leading zeros.
    worksheet_write_number(sheet, 2, 1, 1, nullptr); // 000001 that lost its zeros
    worksheet_write_string(sheet, 2, 2, "华夏成长", nullptr);
    worksheet_write_string(sheet, 2, 3, "申购", nullptr);
    // A formula with a cached result; the expected amount 1000.5 means the reader takes the cached
    // value.
    worksheet_write_formula_num(sheet, 2, 4, "=1000+0.5", nullptr, 1000.5);
    // A boolean in the remarks column, a cell type that is neither number nor text and must not
    // stop the row.
    worksheet_write_boolean(sheet, 2, 6, 1, nullptr);

    // A date as text, with slashes and without leading zeros.
    worksheet_write_string(sheet, 3, 0, "2024/3/5", nullptr);
    worksheet_write_string(sheet, 3, 1, "510310", nullptr);
    // A text formula whose cached result names the kind; the test expects RecordKind::Sale for
    // this row.
    worksheet_write_formula_str(sheet, 3, 3, "=\"赎\"&\"回\"", nullptr, "赎回");
    // The double nearest to 16899.15, written with its binary tail; the test expects it to compare
    // equal to 16899.15.
    worksheet_write_number(sheet, 3, 4, 16899.150000000001, nullptr);
    worksheet_write_number(sheet, 3, 5, 100, nullptr);

    worksheet_write_string(sheet, 4, 1, "000001", nullptr);
    worksheet_write_string(sheet, 4, 3, "申购", nullptr);
    worksheet_write_number(sheet, 4, 4, 500, nullptr);
    worksheet_merge_range(sheet, 4, 0, 5, 0, "2024-03-08", nullptr); // the day stands in the upper row only
    worksheet_write_string(sheet, 5, 1, "000001", nullptr);
    worksheet_write_string(sheet, 5, 3, "申购", nullptr);
    worksheet_write_number(sheet, 5, 4, 600, nullptr);

    // A totals row: neither a record nor refused, and counted in linesAroundTable.
    worksheet_write_string(sheet, 6, 0, "合计", nullptr);
    worksheet_write_formula_num(sheet, 6, 4, "=SUM(E3:E6)", nullptr, 17999.65);

    lxw_worksheet* notes = workbook_add_worksheet(workbook, "说明");
    worksheet_write_string(notes, 0, 0, "交易日期", nullptr);
    worksheet_write_string(notes, 0, 1, "基金代码", nullptr);
    worksheet_write_string(notes, 0, 2, "交易类型", nullptr);
}

} // namespace

void XlsxStatementTest::readsFirstWorksheet_data()
{
    QTest::addColumn<bool>("inlineStrings");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

void XlsxStatementTest::readsFirstWorksheet()
{
    QFETCH(bool, inlineStrings);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("statement.xlsx")).toLocal8Bit();
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes strings inline instead of into the shared
    // string table, which gives the second data row.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    QByteArray scratch = folder.path().toLocal8Bit();
    // tmpdir points into scratch's buffer, so scratch must outlive the workbook; this keeps the
    // writer's temporary files inside the test folder.
    options.tmpdir = scratch.data();
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    QVERIFY(workbook);
    writeStatementSheet(workbook);
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

    const StatementResult result = readStatementFile(QString::fromLocal8Bit(path));
    QVERIFY2(result.reading, qPrintable(result.error));
    const StatementReading& reading = *result.reading;
    QCOMPARE(reading.header.size(), 7);
    QCOMPARE(reading.linesAroundTable, 2); // the merged title and the totals
    QCOMPARE(reading.records.size(), 3);
    const ImportedRecord& purchase = reading.records.at(0);
    QCOMPARE(purchase.line, 3);
    QCOMPARE(purchase.date, QDate(2024, 3, 1));
    QCOMPARE(purchase.code, QStringLiteral("000001"));
    QCOMPARE(purchase.name, QStringLiteral("华夏成长"));
    QCOMPARE(purchase.amount, std::optional<double>(1000.5));
    const ImportedRecord& sale = reading.records.at(1);
    QCOMPARE(sale.line, 4);
    QCOMPARE(sale.kind, RecordKind::Sale);
    QCOMPARE(sale.code, QStringLiteral("510310"));
    QCOMPARE(sale.amount, std::optional<double>(16899.15));
    QCOMPARE(sale.shares, std::optional<double>(100.0));
    QCOMPARE(reading.records.at(2).date, QDate(2024, 3, 8));
    // Only the lower half of the merged date is refused; the title, header and totals never appear
    // here.
    QCOMPARE(reading.refused.size(), 1);
    QCOMPARE(reading.refused.at(0).line, 6);
    QCOMPARE(reading.refused.at(0).reason, QStringLiteral("缺少日期。"));
}

void XlsxStatementTest::refusesWorkbookWithoutRecords_data()
{
    QTest::addColumn<bool>("withHeader");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty sheet") << false << "工作簿的第一张工作表是空的。";
    QTest::newRow("header only") << true << "文件只有表头，没有交易记录。";
}

void XlsxStatementTest::refusesWorkbookWithoutRecords()
{
    QFETCH(bool, withHeader);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("empty.xlsx")).toLocal8Bit();
    lxw_workbook* workbook = workbook_new(path.constData());
    QVERIFY(workbook);
    // A null name gives the sheet the library's default name.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (withHeader) {
        worksheet_write_string(sheet, 0, 0, "交易日期", nullptr);
        worksheet_write_string(sheet, 0, 1, "基金代码", nullptr);
        worksheet_write_string(sheet, 0, 2, "交易类型", nullptr);
    }
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

    const StatementResult result = readStatementFile(QString::fromLocal8Bit(path));
    QVERIFY(!result.reading);
    QCOMPARE(result.error, error);
}

void XlsxStatementTest::refusesBrokenWorkbook()
{
    // A zip's signature and nothing behind it, as a download cut short leaves it.
    const StatementResult result = readStatement(QByteArray("PK\x03\x04\x14\0\0\0", 8));
    // readStatement works on bytes, so no file is written for this case.
    QVERIFY(!result.reading);
    QCOMPARE(result.error, QStringLiteral("文件已损坏，无法作为 .xlsx 工作簿打开。"));
}

QTEST_GUILESS_MAIN(XlsxStatementTest)
#include "XlsxStatementTest.moc"
