#include "HoldingsWindow.h"
#include "CsvReader.h"
#include "FundMenu.h"
#include "HoldingsFixture.h"
#include "WindowTestContext.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixture's purchases plus one at a loss: 1000 of 000002 at 1.25, now worth 800.
struct WindowFixture : WindowTestContext {
    bool fill() const
    {
        return holdings.fill() &&
               holdings.addPurchase(200, QStringLiteral("000002"), QStringLiteral("乙"), 1000, 0, 0, 1.25);
    }

    HoldingsFixture holdings{database, QDate::currentDate()};
};

// The grid row whose code and purchase date (days before today) match; -1 when none does.
int rowOf(const ResultGrid* grid, const QString& code, const QString& dateColumnText)
{
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        if (grid->text(row, 1) == code && grid->text(row, 3) == dateColumnText)
            return row;
    }
    return -1;
}

QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
}

QColor foreground(const ResultGrid* grid, int gridRow, int column)
{
    return grid->model()->index(gridRow - 1, column).data(Qt::ForegroundRole).value<QColor>();
}

QStringList rowTexts(const ResultGrid* grid, int gridRow, const QList<int>& columns)
{
    QStringList texts;
    for (const int column : columns)
        texts.append(grid->text(gridRow, column));
    return texts;
}

} // namespace

class HoldingsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Columns: 1 code, 3 date, 4 amount, 6 unit value, 7 data date, 8 value, 9 profit, 10 profit %,
    // 11 days, 12 yearly %, 13 one-year rank, 14 three-month rank. The unit values are dated by the
    // summary's download two days ago, and the yearly rates run to that day: 1.21 over 728 days is
    // 10.03 % a year (10 % over the 730 days to today).
    void showsEveryPurchaseAndTheSums_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("dateColumn");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("gain"); // 1 red, -1 green, 0 plain
        QTest::newRow("two years at 1.21")
            << "000001" << daysAgo(730)
            << QStringList{"1000.00", "1.2100", daysAgo(2), "1210.00", "210.00", "21.00", "730", "10.03", "2/4", "2/4"}
            << 1;
        QTest::newRow("both fees") << "000003" << daysAgo(365)
                                   << QStringList{"1000.00", "1.2000", daysAgo(2), "1176.09", "176.09",
                                                  "17.61",   "365",    "17.71",    "",        "1/4"}
                                   << 1;
        QTest::newRow("a loss") << "000002" << daysAgo(200)
                                << QStringList{"1000.00", "1.0000", daysAgo(2), "800.00", "-200.00",
                                               "-20.00",  "200",    "-33.72",   "1/4",    ""}
                                << -1;
        QTest::newRow("missing from the summary")
            << "999999" << daysAgo(100) << QStringList{"500.00", "", "", "", "", "", "100", "", "", ""} << 0;
        QTest::newRow("fund bought twice")
            << "000001" << QStringLiteral("小计（2笔）")
            << QStringList{"2000.00", "1.2100", "", "2310.00", "310.00", "15.50", "", "10.04", "", ""} << 1;
        QTest::newRow("total") << "" << QStringLiteral("合计（4笔）")
                               << QStringList{"4000.00", "", "", "4286.09", "286.09", "7.15", "", "*", "", ""} << 1;
    }
    void showsEveryPurchaseAndTheSums()
    {
        QFETCH(QString, code);
        QFETCH(QString, dateColumn);
        QFETCH(QStringList, shown);
        QFETCH(int, gain);
        WindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        QCOMPARE(window.windowTitle(), QStringLiteral("持仓收益"));
        QVERIFY(fixture.prompt.shown.isEmpty());
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QCOMPARE(grid->gridRowCount(), 1 + 6 + 1 + 1);
        const int row = rowOf(grid, code, dateColumn);
        QVERIFY(row > 0);
        // "*" stands for a rate without a closed form (checked at the logic level): any number.
        QStringList actual = rowTexts(grid, row, {4, 6, 7, 8, 9, 10, 11, 12, 13, 14});
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i) == QStringLiteral("*") && isNumberText(actual.at(i)))
                actual[i] = shown.at(i);
        }
        QCOMPARE(actual, shown);
        const QColor colour = gain > 0 ? GainRed : gain < 0 ? LossGreen : QColor();
        QCOMPARE(foreground(grid, row, 9), colour);
        QCOMPARE(foreground(grid, row, 10), colour);
    }

    // Sorting moves the purchases only; the sums stay below them. A right click picks the fund and shows
    // the fund menu, then the export.
    void sumsStayLastAndRowsPickTheirFund()
    {
        WindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        window.resize(1400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The histories cannot be fetched here (nothing answers); the view is valued again once that is known.
        QTRY_VERIFY(!window.isFetchingHistories());
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QHeaderView* header = grid->horizontalHeader();
        const QPoint profitHeader(header->sectionViewportPosition(9) + header->sectionSize(9) / 2,
                                  header->height() / 2);
        QStringList lastRows;
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, profitHeader);
            lastRows.append(grid->text(grid->gridRowCount() - 2, 3) + QLatin1Char('|') +
                            grid->text(grid->gridRowCount() - 1, 3));
        }
        QCOMPARE(lastRows, QStringList(2, QStringLiteral("小计（2笔）|合计（4笔）")));
        // Descending: the rows without a profit first, the loss last among the purchases.
        QCOMPARE(grid->text(grid->gridRowCount() - 3, 1), QStringLiteral("000002"));
        QCOMPARE(grid->text(grid->gridRowCount() - 1, 0), QString());

        const int row = rowOf(grid, QStringLiteral("000003"), daysAgo(365));
        const QPoint point = grid->visualRect(grid->model()->index(row - 1, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, point);
        auto* fundMenuOfWindow = window.findChild<FundMenu*>(QStringLiteral("kuaimenu"));
        const FundRef picked{QStringLiteral("000003"), QStringLiteral("丙")};
        QCOMPARE(fundMenuOfWindow->fund(), picked);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        const QStringList fundMenu{"kkgaikuang 查看基金概况",
                                   "kkjiaguanzhu 加入自选基金",
                                   "kkjiaruyigou 加入已购基金",
                                   "-",
                                   "kkshuaxikj 刷新",
                                   "maichu 卖出…",
                                   "hongli 红利再投资",
                                   "dingtou 定投计划",
                                   "-",
                                   "daochuwenjian 导出到文件…",
                                   "daochuexcel 导出到 Excel 文件…",
                                   "kkjingzhizoushi 查看净值走势"};
        QCOMPARE(menuEntries(menu), fundMenu);
        menu->hide();

        // The total names no fund: it keeps the last pick and offers no fund actions.
        const QPoint total = grid->visualRect(grid->model()->index(grid->gridRowCount() - 2, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, total);
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(menuEntries(menu), (QStringList{"-", "kkshuaxikj 刷新", "dingtou 定投计划", "-",
                                                 "daochuwenjian 导出到文件…", "daochuexcel 导出到 Excel 文件…"}));
        QCOMPARE(fundMenuOfWindow->fund(), picked);
        menu->hide();
        QCOMPARE(menuEntries(menu), fundMenu.mid(0, 8));
    }

    // On a screen 1600 pixels wide the view needs no sideways scrolling: the rarely read columns start
    // hidden, and the header's menu shows them again.
    void fitsAWideScreenAndShowsEveryColumnOnRequest()
    {
        WindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        window.resize(1600 - 2 * 8, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.isFetchingHistories());
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        QStringList hidden;
        for (int column = 1; column < grid->gridColumnCount(); ++column) {
            if (grid->isColumnHidden(column))
                hidden.append(grid->text(0, column));
        }
        QCOMPARE(hidden,
                 (QStringList{"持有成本", "现金分红", "已实现收益", "未实现收益", "买入净值", "计划编号", "计划日期"}));
        // A long note is cut to the room left and whole in its tooltip.
        const int missing = rowOf(grid, QStringLiteral("999999"), daysAgo(100));
        const QModelIndex note = grid->model()->index(missing - 1, gridColumn(HoldingsColumn::Note));
        QCOMPARE(note.data(Qt::ToolTipRole).toString(), grid->text(missing, gridColumn(HoldingsColumn::Note)));
        QVERIFY(grid->contentWidth(gridColumn(HoldingsColumn::Note)) >
                grid->columnWidth(gridColumn(HoldingsColumn::Note)));

        QHeaderView* header = grid->horizontalHeader();
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(2), header->height() / 2));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(menu->objectName(), QStringLiteral("liecaidan"));
        QCOMPARE(menu->actions().size(), 21);
        QAction* realised = menu->findChild<QAction*>(QStringLiteral("lie17"));
        QCOMPARE(realised->text(), QStringLiteral("已实现收益"));
        QVERIFY(!realised->isChecked());
        realised->trigger();
        menu->hide();
        QVERIFY(!grid->isColumnHidden(17));
        QVERIFY(grid->columnWidth(17) >= grid->contentWidth(17));
        // The choice outlives a reload; hiding works the same way.
        window.reload();
        QVERIFY(!grid->isColumnHidden(17));
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(2), header->height() / 2));
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        menu->findChild<QAction*>(QStringLiteral("lie2"))->trigger();
        menu->hide();
        QVERIFY(grid->isColumnHidden(2));
    }

    // Days held align right like the other numbers; an empty rank says why in the row's note.
    void daysAlignRightAndMissingRanksAreExplained_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("noteEnd");
        QTest::newRow("no one-year figure")
            << "000003" << 365 << QStringLiteral("汇总数据里没有它的一年收益率，没有一年排名");
        QTest::newRow("no three-month figure")
            << "000002" << 200 << QStringLiteral("汇总数据里没有它的三个月收益率，没有三个月排名");
        QTest::newRow("not in the summary") << "999999" << 100 << QStringLiteral("汇总数据里没有这只基金，没有排名");
        QTest::newRow("no category") << "000006" << 10
                                     << QStringLiteral("这只基金在汇总数据里没有可排名的类别，没有排名");
        QTest::newRow("both ranks: the note tells only how the lot is valued")
            << "000001" << 730 << QStringLiteral("没有净值历史，份额按购买记录里的净值计算");
    }
    void daysAlignRightAndMissingRanksAreExplained()
    {
        QFETCH(QString, code);
        QFETCH(int, daysAgo);
        QFETCH(QString, noteEnd);
        WindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        const int row = rowOf(grid, code, ::daysAgo(daysAgo));
        QVERIFY(row > 0);
        QCOMPARE(grid->model()->index(row - 1, 11).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignBottom));
        const QString note = grid->text(row, gridColumn(HoldingsColumn::Note));
        QVERIFY2(note.endsWith(noteEnd), qPrintable(note));
    }

    // The export of the view opens as CSV text with the names intact, a name with a comma and quotes included.
    void exportKeepsChineseNames()
    {
        WindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("持仓.csv"));
        fixture.prompt.saveFileAnswers.enqueue(path);
        grid->findChild<QAction*>(QStringLiteral("daochuwenjian"))->trigger();
        QVERIFY(fixture.prompt.shown.first().text.startsWith(QStringLiteral("持仓收益_")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QStringList> records = readCsv(QString::fromUtf8(file.readAll().mid(3)));
        QCOMPARE(records.size(), grid->gridRowCount());
        QCOMPARE(records.first().mid(1, 3), (QStringList{"基金代码", "基金名称", "购买日期"}));
        const int row = rowOf(grid, QStringLiteral("000001"), daysAgo(730));
        QCOMPARE(records.at(row).at(2), QStringLiteral("甲, \"成长\"基金"));
        QCOMPARE(records.last().at(3), QStringLiteral("合计（4笔）"));
    }
};

QTEST_MAIN(HoldingsWindowTest)
#include "HoldingsWindowTest.moc"
