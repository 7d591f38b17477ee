#include "GridExport.h"
#include "CsvReader.h"
#include "ResultGrid.h"
#include "ScriptedPrompt.h"
#include "SheetExport.h"
#include "TableText.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <csignal>
#include <sys/resource.h>

namespace {

QueryResult fundRows(const QList<QVariantList>& rows)
{
    QueryResult result;
    result.columns = {QStringLiteral("基金代码"), QStringLiteral("基金名称"), QStringLiteral("单位净值"),
                      QStringLiteral("隐藏")};
    result.rows = rows;
    return result;
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<unreadable>");
}

// A window with a title and a grid of three funds, the last column hidden, sorted by unit value descending.
struct ExportFixture {
    ExportFixture(const QString& awkwardName)
    {
        window.setWindowTitle(QStringLiteral("自选基金"));
        auto* layout = new QVBoxLayout(&window);
        grid = new ResultGrid(&window);
        layout->addWidget(grid);
        addExportAction(grid, prompt);
        fillResultGrid(grid, fundRows({{QStringLiteral("000001"), QStringLiteral("华夏成长"), 1.5, QStringLiteral("x")},
                                       {QStringLiteral("000002"), awkwardName, 2.25, QStringLiteral("y")},
                                       {QStringLiteral("000003"), QString(), 0.5, QStringLiteral("z")}}));
        grid->setColumnWidthTwips(4, 0);
        grid->resultModel()->sortRows(3, Qt::DescendingOrder);
    }

    QAction* exportAction() const { return grid->findChild<QAction*>(QStringLiteral("daochuwenjian")); }
    QAction* excelExportAction() const { return grid->findChild<QAction*>(QStringLiteral("daochuexcel")); }

    QWidget window;
    ResultGrid* grid = nullptr;
    ScriptedPrompt prompt;
};

} // namespace

class GridExportTest : public QObject
{
    Q_OBJECT

private slots:
    void exportedFileReadsBackAsShown_data()
    {
        QTest::addColumn<QString>("awkwardName");
        QTest::newRow("comma") << QStringLiteral("易方达,中小盘");
        QTest::newRow("quotes") << QStringLiteral("\"成长\" 基金 \"A\"");
        QTest::newRow("line breaks") << QStringLiteral("第一行\r\n第二行\n第三行");
        QTest::newRow("blanks kept") << QStringLiteral("  前后空格  ");
        QTest::newRow("plain Chinese") << QStringLiteral("博时主题行业");
    }
    void exportedFileReadsBackAsShown()
    {
        QFETCH(QString, awkwardName);
        QTemporaryDir folder;
        ExportFixture fixture(awkwardName);
        QCOMPARE(fixture.grid->gridActions(), (QList<QAction*>{fixture.exportAction(), fixture.excelExportAction()}));
        QCOMPARE(fixture.exportAction()->text(), QStringLiteral("导出到文件…"));
        QCOMPARE(fixture.excelExportAction()->text(), QStringLiteral("导出到 Excel 文件…"));
        const QString path = folder.filePath(QStringLiteral("自选.csv"));
        fixture.prompt.saveFileAnswers.enqueue(path);
        fixture.exportAction()->trigger();

        QCOMPARE(fixture.prompt.shown.size(), 1);
        const ScriptedPrompt::Shown& box = fixture.prompt.shown.first();
        QCOMPARE(box.kind, ScriptedPrompt::Kind::SaveFile);
        QCOMPARE(box.text,
                 QStringLiteral("自选基金_%1.csv").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> records = readCsv(QString::fromUtf8(bytes.mid(3)));
        // Shown texts in the order shown; the hidden column is left out.
        const QList<QStringList> expected{
            {QStringLiteral("序号"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
             QStringLiteral("单位净值")},
            {QStringLiteral("2"), QStringLiteral("000002"), awkwardName, QStringLiteral("2.25")},
            {QStringLiteral("1"), QStringLiteral("000001"), QStringLiteral("华夏成长"), QStringLiteral("1.50")},
            {QStringLiteral("3"), QStringLiteral("000003"), QString(), QStringLiteral("0.50")}};
        QCOMPARE(records, expected);
        QCOMPARE(records, fixture.grid->shownRows());
    }

    // A cell a spreadsheet would run as a formula reaches the file and the clipboard as text.
    void formulaLookingCellsAreWrittenAsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<QString>("copied");
        const QString link = QStringLiteral("=HYPERLINK(\"http://x\",\"a\")");
        QTest::newRow("link formula") << link << QLatin1Char('\'') + link << QLatin1Char('\'') + link;
        QTest::newRow("sum") << QStringLiteral("=1+1") << QStringLiteral("'=1+1") << QStringLiteral("'=1+1");
        QTest::newRow("negative number") << QStringLiteral("-3.45") << QStringLiteral("-3.45")
                                         << QStringLiteral("-3.45");
        QTest::newRow("whole negative number")
            << QStringLiteral("-12") << QStringLiteral("-12") << QStringLiteral("-12");
        QTest::newRow("minus alone") << QStringLiteral("-") << QStringLiteral("'-") << QStringLiteral("'-");
        QTest::newRow("minus then sum") << QStringLiteral("-1+1") << QStringLiteral("'-1+1") << QStringLiteral("'-1+1");
        QTest::newRow("number then line")
            << QStringLiteral("-3\n=1") << QStringLiteral("'-3\n=1") << QStringLiteral("'-3 =1");
        QTest::newRow("plus") << QStringLiteral("+86") << QStringLiteral("'+86") << QStringLiteral("'+86");
        QTest::newRow("at") << QStringLiteral("@x") << QStringLiteral("'@x") << QStringLiteral("'@x");
        QTest::newRow("tab first") << QStringLiteral("\t=1+1") << QStringLiteral("'\t=1+1") << QStringLiteral("' =1+1");
        QTest::newRow("carriage return first")
            << QStringLiteral("\r=1+1") << QStringLiteral("'\r=1+1") << QStringLiteral("' =1+1");
        QTest::newRow("sign inside") << QStringLiteral("A=B-C") << QStringLiteral("A=B-C") << QStringLiteral("A=B-C");
        QTest::newRow("plain Chinese") << QStringLiteral("华夏成长") << QStringLiteral("华夏成长")
                                       << QStringLiteral("华夏成长");
        QTest::newRow("leading zeros") << QStringLiteral("000001") << QStringLiteral("000001")
                                       << QStringLiteral("000001");
    }
    void formulaLookingCellsAreWrittenAsText()
    {
        QFETCH(QString, name);
        QFETCH(QString, inFile);
        QFETCH(QString, copied);
        QTemporaryDir folder;
        ExportFixture fixture(name);
        const QString path = folder.filePath(QStringLiteral("导出.csv"));
        fixture.prompt.saveFileAnswers.enqueue(path);
        fixture.exportAction()->trigger();

        const QList<QStringList> records = readCsv(fileText(path).mid(1));
        QCOMPARE(records.size(), 4);
        QCOMPARE(records.at(1),
                 (QStringList{QStringLiteral("2"), QStringLiteral("000002"), inFile, QStringLiteral("2.25")}));
        const QStringList copiedLines = tabSeparatedText(fixture.grid->shownRows()).split(QLatin1Char('\n'));
        QCOMPARE(copiedLines.at(1), QStringLiteral("2\t000002\t%1\t2.25").arg(copied));
    }

    void cancelledSaveBoxWritesNothing()
    {
        QTemporaryDir folder;
        ExportFixture fixture(QStringLiteral("x"));
        fixture.exportAction()->trigger();
        fixture.excelExportAction()->trigger();
        QCOMPARE(fixture.prompt.shown.size(), 2);
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    // The Excel entry offers an .xlsx name and writes a workbook; its cells are checked by SheetExportTest.
    void excelExportWritesWorkbook()
    {
        QTemporaryDir folder;
        ExportFixture fixture(QStringLiteral("=1+1"));
        const QString path = folder.filePath(QStringLiteral("自选.xlsx"));
        fixture.prompt.saveFileAnswers.enqueue(path);
        fixture.excelExportAction()->trigger();

        QCOMPARE(fixture.prompt.shown.size(), 1);
        const ScriptedPrompt::Shown& box = fixture.prompt.shown.first();
        QCOMPARE(box.kind, ScriptedPrompt::Kind::SaveFile);
        QCOMPARE(box.title, QStringLiteral("导出到 Excel 文件…"));
        QCOMPARE(box.text,
                 QStringLiteral("自选基金_%1.xlsx").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        QCOMPARE(box.defaultText, QStringLiteral("Excel 工作簿 (*.xlsx)"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArray("PK\x03\x04"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("自选.xlsx")});
    }

    // The Excel workbook takes the columns shown, in the order shown, with the values the grid was filled with.
    void excelSheetHoldsShownColumns()
    {
        ExportFixture fixture(QStringLiteral("=1+1"));
        const SheetTable table = shownSheet(*fixture.grid, QStringLiteral("自选基金"));
        QCOMPARE(table.title, QStringLiteral("自选基金"));
        QCOMPARE(table.headers, (QStringList{QStringLiteral("序号"), QStringLiteral("基金代码"),
                                             QStringLiteral("基金名称"), QStringLiteral("单位净值")}));
        QCOMPARE(table.rows.size(), 3);
        const QList<SheetCell>& first = table.rows.first();
        QCOMPARE(first.size(), 4);
        QCOMPARE(first.at(0).value, QVariant(qlonglong(2)));
        QCOMPARE(first.at(1).value, QVariant(QStringLiteral("000002")));
        QCOMPARE(first.at(2).value, QVariant(QStringLiteral("=1+1")));
        QCOMPARE(first.at(3).text, QStringLiteral("2.25"));
        QCOMPARE(first.at(3).value, QVariant(2.25));
    }

    // The earlier file stays as it was and no temporary file is left behind; the user is told.
    void failedWriteKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("folderMissing");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("folder missing") << true << QStringLiteral("导出.csv");
        QTest::newRow("disk full") << false << QStringLiteral("导出.csv");
        QTest::newRow("Excel, folder missing") << true << QStringLiteral("导出.xlsx");
        QTest::newRow("Excel, disk full") << false << QStringLiteral("导出.xlsx");
    }
    void failedWriteKeepsTheEarlierFile()
    {
        QFETCH(bool, folderMissing);
        QFETCH(QString, fileName);
        QTemporaryDir folder;
        const QString path =
            folderMissing ? folder.filePath(QStringLiteral("gone/") + fileName) : folder.filePath(fileName);
        if (!folderMissing) {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        ExportFixture fixture(QStringLiteral("一个很长的基金名称").repeated(40));
        fixture.prompt.saveFileAnswers.enqueue(path);

        // A file size limit below the export's size makes every write past it fail, as a full disk would.
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (!folderMissing) {
            rlimit small = previous;
            small.rlim_cur = 64;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool excel = fileName.endsWith(QStringLiteral(".xlsx"));
        (excel ? fixture.excelExportAction() : fixture.exportAction())->trigger();
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(fixture.prompt.shown.size(), 2);
        QCOMPARE(fixture.prompt.shown.last().kind, ScriptedPrompt::Kind::Notice);
        QVERIFY(fixture.prompt.lastText().startsWith(QStringLiteral("导出失败，文件没有写入：\n") + path));
        if (folderMissing) {
            // Why, in the user's words rather than the system's English.
            QCOMPARE(fixture.prompt.lastText(), QStringLiteral("导出失败，文件没有写入：\n%1\n文件夹 %2 不存在。")
                                                    .arg(path, folder.filePath(QStringLiteral("gone"))));
            QVERIFY(!QFile::exists(path));
        } else {
            QCOMPARE(fileText(path), QStringLiteral("earlier"));
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{fileName});
        }
    }

    void proposedNameHoldsTitleAndDate_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("持仓收益") << QStringLiteral("csv")
                               << QStringLiteral("持仓收益_20240630.csv");
        QTest::newRow("Excel") << QStringLiteral("持仓收益") << QStringLiteral("xlsx")
                               << QStringLiteral("持仓收益_20240630.xlsx");
        QTest::newRow("separators and wildcards") << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j") << QStringLiteral("csv")
                                                  << QStringLiteral("a_b_c_d_e_f_g_h_i_j_20240630.csv");
        QTest::newRow("no title") << QString() << QStringLiteral("xlsx") << QStringLiteral("导出_20240630.xlsx");
        QTest::newRow("4433 result caption")
            << QStringLiteral("四四三三筛选法----本次筛选结果") << QStringLiteral("csv")
            << QStringLiteral("四四三三筛选法----本次筛选结果_20240630.csv");
    }
    void proposedNameHoldsTitleAndDate()
    {
        QFETCH(QString, title);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QCOMPARE(exportFileName(title, QDate(2024, 6, 30), extension), name);
    }

    // Ctrl+C: the header and the selected rows in the order shown, tab-separated.
    void copyTakesSelectedRowsWithHeader()
    {
        ExportFixture fixture(QStringLiteral("易方达\t中小盘"));
        fixture.window.resize(700, 300);
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        fixture.grid->setFocus();
        QTest::keyClick(fixture.grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

        fixture.grid->selectionModel()->select(fixture.grid->model()->index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        fixture.grid->selectionModel()->select(fixture.grid->model()->index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(fixture.grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("序号\t基金代码\t基金名称\t单位净值\n"
                                                                      "2\t000002\t易方达 中小盘\t2.25\n"
                                                                      "3\t000003\t\t0.50\n"));
    }
};

QTEST_MAIN(GridExportTest)
#include "GridExportTest.moc"
