/*
 * Tests the sheet export. sheetName turns a window title into a name Excel accepts for a
 * worksheet, and sheetTable takes a sorted ResultModel, a title and a list of grid columns to
 * build a SheetTable. writeXlsx writes that table to a file and returns an empty string on success
 * or a message on failure. One test leaves its workbook at a fixed path for a separate script to
 * read back, and another shows that a failed write leaves nothing behind.
 */
#include "SheetExport.h"
#include "ResultModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SheetExportTest : public QObject
{
    Q_OBJECT

private slots:
    void sheetNameIsOneExcelAccepts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("持仓收益") << QStringLiteral("持仓收益");
        QTest::newRow("forbidden characters")
            << QStringLiteral("a[b]c:d*e?f/g\\h") << QStringLiteral("a_b_c_d_e_f_g_h");
        // The spaces inside the apostrophes go too, so both are trimmed from the ends.
        QTest::newRow("apostrophes at the ends") << QStringLiteral("' 自选基金 '") << QStringLiteral("自选基金");
        QTest::newRow("apostrophe inside") << QStringLiteral("A'B") << QStringLiteral("A'B");
        QTest::newRow("control character") << QStringLiteral("a\tb") << QStringLiteral("a_b");
        // An empty result, from no title at all or from stripping, falls back to 导出.
        QTest::newRow("no title") << QString() << QStringLiteral("导出");
        QTest::newRow("only apostrophes") << QStringLiteral("''") << QStringLiteral("导出");
        // The caption is 17 characters and 34 once doubled; the name keeps the first 31.
        QTest::newRow("long caption") << QStringLiteral("四四三三筛选法----本次筛选结果").repeated(2)
                                      << QStringLiteral("四四三三筛选法----本次筛选结果四四三三筛选法----本次筛");
        // 33 characters cut to 31 leave thirty a and an apostrophe, which is then stripped, so the
        // trimming follows the cut.
        QTest::newRow("cut before an apostrophe")
            << QStringLiteral("a").repeated(30) + QStringLiteral("'bc") << QStringLiteral("a").repeated(30);
        // U+20000 takes two UTF-16 units at positions 31 and 32; keeping only the first would
        // leave half a surrogate pair, so the whole character is dropped.
        QTest::newRow("character beyond the basic plane cut whole")
            << QStringLiteral("a").repeated(30) + QStringLiteral("\U00020000") << QStringLiteral("a").repeated(30);
    }
    void sheetNameIsOneExcelAccepts()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(sheetName(title), name);
        // QString::size counts UTF-16 units, so the limit of 31 is checked in those units.
        QVERIFY(sheetName(title).size() <= 31);
    }

    // The workbook of a small grid, sorted, with a column left out as a hidden one is and a column shown with
    // four decimals; check_sheet_export.py
    // reads it back with openpyxl and checks every cell's type, value and format.
    void writesTypedWorkbook()
    {
        QueryResult result;
        result.columns = {QStringLiteral("基金代码"), QStringLiteral("基金名称"), QStringLiteral("单位净值"),
                          QStringLiteral("周增长率"), QStringLiteral("类别"),     QStringLiteral("净值日期"),
                          QStringLiteral("更新时间"), QStringLiteral("隐藏")};
        // The cells are chosen to be tricky in a workbook: text that looks like a formula or a
        // number, the impossible date 2024-02-30, an unpadded date, and empty and null values.
        result.rows = {{QStringLiteral("000001"), QStringLiteral("=HYPERLINK(\"http://x\",\"a\")"), 1.2345, -3.456,
                        qlonglong(1), QStringLiteral("2015-01-09"), QStringLiteral("2015-01-09 17:05:09"),
                        QStringLiteral("x")},
                       {QStringLiteral("000002"), QStringLiteral("华夏成长混合"), 0.5, 2.0, qlonglong(2),
                        QStringLiteral("2024-02-30"), QString(), QStringLiteral("y")},
                       {QStringLiteral("110022"), QStringLiteral("-3.45"), -12.5, QVariant(), qlonglong(3),
                        QStringLiteral("2015-1-9"), QVariant(), QStringLiteral("z")}};
        ResultModel model;
        // Set before fill so that the 单位净值 column is shown with four decimals.
        model.setColumnDecimals(QStringLiteral("单位净值"), 4);
        model.fill(result, 1);
        // Grid column 3 is 单位净值, so ascending puts 110022 (-12.5), 000002 (0.5) and 000001
        // (1.2345) in that order.
        model.sortRows(3, Qt::AscendingOrder);

        // The path comes from a build-time macro; removing the file first keeps one left from an
        // earlier run from passing the checks.
        const QString path = QStringLiteral(QUILLMERE_SHEET_FIXTURE);
        QFile::remove(path);
        // The indices stop at grid column 7, so the last column, 隐藏 at grid column 8, is not
        // written.
        const QString failure =
            writeXlsx(sheetTable(model, QStringLiteral("净值*排行?[一]"), {0, 1, 2, 3, 4, 5, 6, 7}), path);
        QCOMPARE(failure, QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An xlsx file is a zip package, and a zip package begins with these four signature bytes.
        QCOMPARE(file.read(4), QByteArray("PK\x03\x04"));
    }

    void writeIntoMissingFolderFails()
    {
        QTemporaryDir folder;
        // The subfolder gone does not exist, and nothing in the test creates it.
        const QString path = folder.filePath(QStringLiteral("gone/导出.xlsx"));
        SheetTable table;
        table.headers = {QStringLiteral("基金代码")};
        table.rows = {{{QStringLiteral("000001"), QStringLiteral("000001")}}};
        QVERIFY(!writeXlsx(table, path).isEmpty());
        QVERIFY(!QFile::exists(path));
        // Besides reporting failure, the write must leave no file and no folder in the temporary
        // directory.
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SheetExportTest)
#include "SheetExportTest.moc"
