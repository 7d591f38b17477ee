#include "ResultGrid.h"
#include "TableText.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace {

QueryResult result(const QStringList& columns, const QList<QVariantList>& rows)
{
    QueryResult r;
    r.columns = columns;
    r.rows = rows;
    return r;
}

QPoint headerPoint(ResultGrid& grid, int column)
{
    QHeaderView* header = grid.horizontalHeader();
    return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
}

QPoint rowPoint(ResultGrid& grid, int gridRow)
{
    return grid.visualRect(grid.model()->index(gridRow - 1, 1)).center();
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QStringList column(ResultGrid& grid, int c)
{
    QStringList texts;
    for (int row = 1; row < grid.gridRowCount(); ++row)
        texts.append(grid.text(row, c));
    return texts;
}

} // namespace

class ResultGridTest : public QObject
{
    Q_OBJECT

private slots:
    void fillFormatsEachStorageClass_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        const int right = int(Qt::AlignRight | Qt::AlignBottom);
        const int plain = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("real 12.3") << QVariant(12.3) << QStringLiteral("12.30") << right;
        QTest::newRow("real 0.456") << QVariant(0.456) << QStringLiteral("0.46") << right;
        QTest::newRow("real negative") << QVariant(-1.5) << QStringLiteral("-1.50") << right;
        QTest::newRow("real large") << QVariant(123456.789) << QStringLiteral("123456.79") << right;
        QTest::newRow("integer") << QVariant(qlonglong(42)) << QStringLiteral("42") << plain;
        QTest::newRow("text") << QVariant(QStringLiteral("000001")) << QStringLiteral("000001") << plain;
        QTest::newRow("null") << QVariant() << QString() << plain;
    }
    void fillFormatsEachStorageClass()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        ResultGrid grid;
        FillGrid(result({QStringLiteral("基金代码"), QStringLiteral("值")},
                        {{QStringLiteral("000001"), value}, {QStringLiteral("000002"), value}}),
                 &grid);
        QCOMPARE(grid.gridRowCount(), 3);
        QCOMPARE(grid.gridColumnCount(), 3);
        QCOMPARE(grid.text(0, 0), QStringLiteral("序号"));
        QCOMPARE(grid.text(0, 1), QStringLiteral("基金代码"));
        QCOMPARE(grid.text(0, 2), QStringLiteral("值"));
        QCOMPARE(grid.text(2, 0), QStringLiteral("2"));
        QCOMPARE(grid.text(1, 2), text);
        QCOMPARE(grid.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(), alignment);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }

    // The texts the command line writes for a result are those a filled grid shows: every storage class,
    // a column with four decimals, a null.
    void shownTableIsWhatTheFilledGridShows()
    {
        const QueryResult filled = result(
            {QStringLiteral("基金代码"), QStringLiteral("单位净值"), QStringLiteral("收益"), QStringLiteral("天数")},
            {{QStringLiteral("000001"), 1.23456, -0.005, qlonglong(730)},
             {QStringLiteral("=1+1"), QVariant(), 1234567.891, QVariant()}});
        ResultGrid grid;
        grid.resultModel()->setColumnDecimals(QStringLiteral("单位净值"), 4);
        fillResultGrid(&grid, filled);
        const QList<QStringList> shown = shownTable(filled, {{QStringLiteral("单位净值"), 4}});
        QCOMPARE(shown, grid.shownRows());
        QCOMPARE(shown.at(1), (QStringList{"1", "000001", "1.2346", "-0.01", "730"}));
        QCOMPARE(shown.at(2), (QStringList{"2", "=1+1", "", "1234567.89", ""}));
    }

    // A column of whole numbers asked to align right does so like the REAL values; the others stay left.
    void integerColumnAlignsRightWhenAsked()
    {
        ResultGrid grid;
        grid.resultModel()->setColumnAlignedRight(QStringLiteral("天数"));
        FillGrid(result({QStringLiteral("天数"), QStringLiteral("编号")}, {{qlonglong(730), qlonglong(3)}}), &grid);
        QCOMPARE(grid.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignBottom));
        QCOMPARE(grid.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    }

    void fillReplacesEarlierContentAndCallerWrapperSetsSerialHeader()
    {
        ResultGrid grid;
        FillGrid(result({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {{1, 2, 3}, {4, 5, 6}}),
                 &grid);
        fillResultGrid(&grid, result({QStringLiteral("x")}, {{QStringLiteral("only")}}), QStringLiteral("名次"));
        QCOMPARE(grid.gridRowCount(), 2);
        QCOMPARE(grid.gridColumnCount(), 2);
        QCOMPARE(grid.text(0, 0), QStringLiteral("名次"));
        QCOMPARE(grid.text(1, 1), QStringLiteral("only"));
        QVERIFY(grid.columnWidth(0) >= 500 / 15);
        grid.setColumnWidthTwips(1, 0);
        QVERIFY(grid.isColumnHidden(1));
        grid.resultModel()->clearTexts();
        QCOMPARE(grid.gridRowCount(), 2);
        QCOMPARE(grid.text(1, 1), QString());
    }

    // A column is as wide as the window asks, or wider when its header or a cell needs it: no text is cut.
    void columnsShowTheirTextsWhole_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("leastTwips"); // -1: the filler's width
        QTest::addColumn<bool>("keepsLeastWidth");
        QTest::newRow("short texts") << "ID" << QStringList{"1", "22"} << 500 << true;
        QTest::newRow("short texts, filler's width") << "ID" << QStringList{"1"} << -1 << true;
        QTest::newRow("dates") << "购买日期" << QStringList{"2026-12-13 00:00:00", "1"} << -1 << false;
        QTest::newRow("long header") << "购买日累计净值" << QStringList{"1.23"} << 500 << false;
        QTest::newRow("chinese name beats a longer latin one")
            << "名称" << QStringList{"abcdefghijkl", "华夏成长混合型证券投资基金"} << 1500 << false;
    }
    void columnsShowTheirTextsWhole()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, cells);
        QFETCH(int, leastTwips);
        QFETCH(bool, keepsLeastWidth);
        ResultGrid grid;
        QList<QVariantList> rows;
        for (const QString& cell : cells)
            rows.append({cell});
        fillResultGrid(&grid, result({header}, rows));
        if (leastTwips >= 0)
            grid.setColumnWidthTwips(1, leastTwips);
        const int least = leastTwips >= 0 ? leastTwips / 15 : grid.horizontalHeader()->defaultSectionSize();
        const int width = grid.columnWidth(1);
        QVERIFY(width >= least);
        QCOMPARE(width == least, keepsLeastWidth);
        QVERIFY(width > grid.horizontalHeader()->fontMetrics().horizontalAdvance(header));
        for (const QString& cell : cells)
            QVERIFY2(width > grid.fontMetrics().horizontalAdvance(cell), qPrintable(cell));
        QVERIFY(grid.columnWidth(0) > grid.horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("序号")));
    }

    // Every left click flips the direction; a header click then sorts in the new direction.
    void clicksFlipTheDirectionAndHeaderClicksSort_data()
    {
        QTest::addColumn<QStringList>("clicks"); // "h<column>" header, "r<row>" data row
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("paixu");
        QTest::newRow("first header click ascends")
            << QStringList{QStringLiteral("h2")} << QStringList{"C", "A", "D", "B"} << 1;
        QTest::newRow("second header click descends")
            << QStringList{QStringLiteral("h2"), QStringLiteral("h2")} << QStringList{"B", "D", "A", "C"} << 2;
        QTest::newRow("data-row click between keeps the direction")
            << QStringList{QStringLiteral("h2"), QStringLiteral("r1"), QStringLiteral("h2")}
            << QStringList{"C", "A", "D", "B"} << 1;
        QTest::newRow("data-row click alone sorts nothing")
            << QStringList{QStringLiteral("r2")} << QStringList{"A", "B", "C", "D"} << 1;
        QTest::newRow("text column ascends as text")
            << QStringList{QStringLiteral("h3")} << QStringList{"D", "A", "C", "B"} << 1;
        QTest::newRow("serial column restores the order")
            << QStringList{QStringLiteral("h2"), QStringLiteral("r1"), QStringLiteral("h0")}
            << QStringList{"A", "B", "C", "D"} << 1;
    }
    void clicksFlipTheDirectionAndHeaderClicksSort()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, codes);
        QFETCH(int, paixu);
        ResultGrid grid;
        GridSortState state;
        grid.setSortState(&state);
        grid.resize(800, 400);
        // Numbers as numbers (10 after 9), text as text, a non-number after the numbers.
        FillGrid(result({QStringLiteral("code"), QStringLiteral("rate"), QStringLiteral("name")},
                        {{QStringLiteral("A"), 10.0, QStringLiteral("b")},
                         {QStringLiteral("B"), QStringLiteral("--"), QStringLiteral("d")},
                         {QStringLiteral("C"), 9.0, QStringLiteral("c")},
                         {QStringLiteral("D"), 100.0, QStringLiteral("a")}}),
                 &grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (const QString& click : clicks) {
            const int n = click.mid(1).toInt();
            if (click.startsWith(QLatin1Char('h')))
                QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(grid, n));
            else
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowPoint(grid, n));
        }
        QCOMPARE(column(grid, 1), codes);
        QCOMPARE(state.paixu, paixu);
        // Whole rows move, serial numbers included.
        for (int row = 1; row < grid.gridRowCount(); ++row) {
            const QString code = grid.text(row, 1);
            QCOMPARE(grid.text(row, 0), QString::number(QStringList{"A", "B", "C", "D"}.indexOf(code) + 1));
        }
    }

    void rightClickPicksPerWindowColumns_data()
    {
        QTest::addColumn<int>("codeColumn");
        QTest::addColumn<int>("nameColumn");
        QTest::addColumn<int>("idColumn");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("id");
        QTest::newRow("screening and watch list")
            << 1 << 2 << -1 << QStringLiteral("17") << QStringLiteral("x") << qint64(0);
        QTest::newRow("code only") << 1 << -1 << -1 << QStringLiteral("17") << QString() << qint64(0);
        QTest::newRow("purchased funds") << 3 << 4 << 1 << QStringLiteral("000002") << QStringLiteral("基金 乙")
                                         << qint64(17);
    }
    void rightClickPicksPerWindowColumns()
    {
        QFETCH(int, codeColumn);
        QFETCH(int, nameColumn);
        QFETCH(int, idColumn);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(qint64, id);
        ResultGrid grid;
        QList<FundRef> picked;
        connect(&grid, &ResultGrid::fundPicked, &grid, [&picked](const FundRef& fund) { picked.append(fund); });
        QMenu menu;
        menu.addAction(QStringLiteral("刷新"));
        grid.setRowPick(PickColumns{codeColumn, nameColumn, idColumn}, &menu);
        grid.resize(800, 300);
        FillGrid(result({QStringLiteral("rowid"), QStringLiteral("x"), QStringLiteral("code"), QStringLiteral("name")},
                        {{qlonglong(9), QStringLiteral("a"), QStringLiteral(" 000001 "), QStringLiteral("基金 甲")},
                         {qlonglong(17), QStringLiteral("x"), QStringLiteral("000002 "), QStringLiteral(" 基金 乙 ")}}),
                 &grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        // The header row picks nothing and shows no menu.
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::RightButton, {}, headerPoint(grid, 1));
        QVERIFY(picked.isEmpty());
        QVERIFY(grid.pickedFund().isEmpty());
        QVERIFY(!menu.isVisible());

        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, rowPoint(grid, 2));
        const FundRef fund{code, name, id};
        QCOMPARE(picked, QList<FundRef>{fund});
        QCOMPARE(grid.pickedFund(), fund);
        QCOMPARE(grid.selectionModel()->selectedRows().value(0).row(), 1);
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
    }

    // A grid's own entries follow the window's menu; a second grid sharing that menu lends it only its own.
    void rightClickShowsWindowMenuThenGridActions_data()
    {
        QTest::addColumn<bool>("windowMenu");
        QTest::addColumn<int>("gridActionCount");
        QTest::addColumn<bool>("destroyFirstAction");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("window menu, separator, grid actions")
            << true << 2 << false << QStringList{"刷新", "-", "甲", "乙"};
        QTest::newRow("no window menu: grid actions alone") << false << 2 << false << QStringList{"甲", "乙"};
        QTest::newRow("window menu alone") << true << 0 << false << QStringList{"刷新"};
        QTest::newRow("nothing to show") << false << 0 << false << QStringList{};
        QTest::newRow("destroyed action drops out") << true << 2 << true << QStringList{"刷新", "-", "乙"};
    }
    void rightClickShowsWindowMenuThenGridActions()
    {
        QFETCH(bool, windowMenu);
        QFETCH(int, gridActionCount);
        QFETCH(bool, destroyFirstAction);
        QFETCH(QStringList, shown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new ResultGrid(&window);
        auto* other = new ResultGrid(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        QMenu menu(&window);
        menu.addAction(QStringLiteral("刷新"));
        grid->setRowPick(PickColumns{}, windowMenu ? &menu : nullptr);
        other->setRowPick(PickColumns{}, windowMenu ? &menu : nullptr);
        const QStringList names{QStringLiteral("甲"), QStringLiteral("乙")};
        QList<QAction*> actions;
        for (int i = 0; i < gridActionCount; ++i) {
            actions.append(new QAction(names[i], grid));
            grid->addGridAction(actions.last());
        }
        other->addGridAction(new QAction(QStringLiteral("丙"), other));
        if (destroyFirstAction)
            delete actions.takeFirst();
        const QueryResult rows = result({QStringLiteral("code")}, {{QStringLiteral("1")}, {QStringLiteral("2")}});
        FillGrid(rows, grid);
        FillGrid(rows, other);
        window.resize(600, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, rowPoint(*grid, 2));
        if (shown.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(!QApplication::activePopupWidget());
            return;
        }
        QMenu* popup = nullptr;
        QTRY_VERIFY((popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(popup == &menu, windowMenu);
        QCOMPARE(menuTexts(popup), shown);
        popup->hide();
        // The window's menu is its own again once closed.
        QCOMPARE(menuTexts(&menu), QStringList{QStringLiteral("刷新")});
    }

    void pressOnAnyRowIsReported()
    {
        ResultGrid grid;
        grid.resize(600, 300);
        FillGrid(result({QStringLiteral("code")}, {{QStringLiteral("1")}, {QStringLiteral("2")}}), &grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QList<int> rows;
        connect(&grid, &ResultGrid::pressedOnRow, this, [&rows](int row) { rows.append(row); });
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, rowPoint(grid, 2));
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(grid, 0));
        QCOMPARE(rows, (QList<int>{2, 0}));
    }

    void weeklyGainColouringMarksPositiveNumbers()
    {
        ResultGrid grid;
        QList<QVariantList> rows;
        for (const QVariant& gain : {QVariant(1.25), QVariant(0.0), QVariant(-2.0), QVariant(), QVariant(0.001)})
            rows.append({QStringLiteral("c"), QStringLiteral("n"), 1.0, QStringLiteral("★"), 2.0, 3.0, gain});
        FillGrid(result({"code", "name", "unit", "star", "a", "b", "周增长率"}, rows), &grid);
        setRowColorWeeklyGain(&grid);
        QList<bool> red;
        for (int row = 0; row < 5; ++row)
            red.append(grid.model()->index(row, 7).data(Qt::ForegroundRole).value<QColor>() == GainRed);
        // 0.001 shows as "0.00", which is not greater than 0.
        QCOMPARE(red, (QList<bool>{true, false, false, false, false}));
        QVERIFY(!grid.model()->index(0, 6).data(Qt::ForegroundRole).isValid());
    }

    void watchListHighlightMarksEveryRowOfAWatchedCode()
    {
        TestDatabase fixture;
        QVERIFY(fixture.exec(QStringLiteral("insert into guanzhub (code, name) values (?, 'a'), (?, 'b')"),
                             {QStringLiteral(" 000002 "), QStringLiteral("000009")}));
        ResultGrid grid;
        FillGrid(result({QStringLiteral("基金代码")}, {{QStringLiteral("000001")},
                                                       {QStringLiteral("000002")},
                                                       {QStringLiteral("00000")},
                                                       {QStringLiteral("000002 ")}}),
                 &grid);
        Database db = fixture.open();
        QVERIFY(setRowColorWatchList(&grid, db));
        QList<bool> orange;
        for (int row = 0; row < 4; ++row) {
            const bool whole = grid.model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>() == WatchedOrange &&
                               grid.model()->index(row, 1).data(Qt::BackgroundRole).value<QColor>() == WatchedOrange;
            orange.append(whole);
        }
        QCOMPARE(orange, (QList<bool>{false, true, false, true}));
    }
};

QTEST_MAIN(ResultGridTest)
#include "ResultGridTest.moc"
