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
#include <QRegularExpression>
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
        if (grid->text(row, gridColumn(HoldingsColumn::Code)) == code &&
            grid->text(row, gridColumn(HoldingsColumn::PurchaseDate)) == dateColumnText)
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
    // The grid shows the valuation's rows (their figures are checked at the logic level) formatted:
    // amounts and rates with two decimals, unit values with four, blanks where a figure is unknown; the
    // profit columns red for a gain and green for a loss. The sums are the last two rows.
    void showsEveryPurchaseFormattedAndColoured_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("dateColumn");
        QTest::addColumn<int>("gain"); // 1 red, -1 green, 0 plain
        QTest::newRow("a gain") << "000001" << daysAgo(730) << 1;
        QTest::newRow("both fees") << "000003" << daysAgo(365) << 1;
        QTest::newRow("a loss") << "000002" << daysAgo(200) << -1;
        QTest::newRow("missing from the summary") << "999999" << daysAgo(100) << 0;
        QTest::newRow("fund bought twice") << "000001" << QStringLiteral("小计（2笔）") << 1;
        QTest::newRow("total") << "" << QStringLiteral("合计（4笔）") << 1;
    }
    void showsEveryPurchaseFormattedAndColoured()
    {
        QFETCH(QString, code);
        QFETCH(QString, dateColumn);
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
        const bool valued = gain != 0;
        const QRegularExpression twoDecimals(QStringLiteral("^-?\\d+\\.\\d{2}$"));
        const QRegularExpression fourDecimals(QStringLiteral("^\\d+\\.\\d{4}$"));
        QVERIFY(twoDecimals.match(grid->text(row, gridColumn(HoldingsColumn::Amount))).hasMatch());
        for (const HoldingsColumn column : {HoldingsColumn::MarketValue, HoldingsColumn::Profit,
                                            HoldingsColumn::ProfitPercent, HoldingsColumn::YearlyRate}) {
            const QString text = grid->text(row, gridColumn(column));
            QVERIFY2(valued ? twoDecimals.match(text).hasMatch() : text.isEmpty(), qPrintable(text));
        }
        const QString unitValue = grid->text(row, gridColumn(HoldingsColumn::UnitValue));
        const bool sumOfAll = code.isEmpty();
        QVERIFY2(valued && !sumOfAll ? fourDecimals.match(unitValue).hasMatch() : unitValue.isEmpty(),
                 qPrintable(unitValue));
        const QColor colour = gain > 0 ? GainRed : gain < 0 ? LossGreen : QColor();
        // Nothing was sold: a realised profit of 0 stays plain.
        for (const HoldingsColumn column : HoldingsGainColumns)
            QCOMPARE(foreground(grid, row, gridColumn(column)),
                     column == HoldingsColumn::RealisedProfit ? QColor() : colour);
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
        const int profit = gridColumn(HoldingsColumn::Profit);
        const QPoint profitHeader(header->sectionViewportPosition(profit) + header->sectionSize(profit) / 2,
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
                                   "daoru 导入交易记录…",
                                   "daochu 导出交易记录…",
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
        QCOMPARE(menuEntries(menu),
                 (QStringList{"-", "kkshuaxikj 刷新", "dingtou 定投计划", "daoru 导入交易记录…", "daochu 导出交易记录…",
                              "-", "daochuwenjian 导出到文件…", "daochuexcel 导出到 Excel 文件…"}));
        QCOMPARE(fundMenuOfWindow->fund(), picked);
        menu->hide();
        QCOMPARE(menuEntries(menu), fundMenu.mid(0, 10));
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
        const int realisedColumn = gridColumn(HoldingsColumn::RealisedProfit);
        QAction* realised = menu->findChild<QAction*>(QStringLiteral("lie%1").arg(realisedColumn));
        QCOMPARE(realised->text(), QStringLiteral("已实现收益"));
        QVERIFY(!realised->isChecked());
        realised->trigger();
        menu->hide();
        QVERIFY(!grid->isColumnHidden(realisedColumn));
        QVERIFY(grid->columnWidth(realisedColumn) >= grid->contentWidth(realisedColumn));
        // The choice outlives a reload; hiding works the same way.
        window.reload();
        QVERIFY(!grid->isColumnHidden(realisedColumn));
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(2), header->height() / 2));
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        menu->findChild<QAction*>(QStringLiteral("lie2"))->trigger();
        menu->hide();
        QVERIFY(grid->isColumnHidden(2));
    }

    // Days held align right like the other numbers; the sums hold no days.
    void daysAlignRight()
    {
        WindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        const int days = gridColumn(HoldingsColumn::DaysHeld);
        const int lots = grid->gridRowCount() - 1 - 2;
        for (int row = 1; row <= lots; ++row) {
            QVERIFY(!grid->text(row, days).isEmpty());
            QCOMPARE(grid->model()->index(row - 1, days).data(Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignRight | Qt::AlignBottom));
        }
        QCOMPARE(grid->text(lots + 1, days), QString());
        QCOMPARE(grid->text(lots + 2, days), QString());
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
