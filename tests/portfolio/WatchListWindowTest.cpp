/*
 * Exercises the watch-list window through a PortfolioFixture: its grid of watched funds, the
 * coloring of weekly gains, the empty case and each context-menu entry. Rows are found by the code
 * in grid column 1 and picked by right-click, which hands that row's fund to the kuaimenu
 * FundMenu. Actions are then fired directly with the menu hidden. The fixture's prompt, host and
 * session record the messages, the forms shown or opened and the info link requested.
 */
#include "WatchListWindow.h"
#include "FundMenu.h"
#include "Look.h"
#include "PortfolioFixture.h"
#include "ResultGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

class WatchListWindowTest : public QObject
{
    Q_OBJECT

private:
    static bool addWatchedFunds(const PortfolioFixture& fixture)
    {
        // The last two arguments are the unit value and the weekly gain: 2.5 is positive, while 0
        // and −1.25 are not. 999999 is watched without any fund row, so it is never listed.
        return fixture.addFund(QStringLiteral("000001"), QStringLiteral("华夏成长"), 1.5, 2.5) &&
               fixture.addFund(QStringLiteral("110011"), QStringLiteral("易方达中小盘"), 3.0, 0) &&
               fixture.addFund(QStringLiteral("161725"), QStringLiteral("招商白酒"), 1.1, -1.25) &&
               fixture.database.execScript(
                   QStringLiteral("insert into guanzhub values ('000001', '华夏成长', '2008-03-07 00:00:00', '☆');"
                                  "insert into guanzhub values ('110011', '易方达中小盘', '2008-03-08 00:00:00', '☆☆');"
                                  "insert into guanzhub values ('161725', '招商白酒', '2008-03-09 00:00:00', '☆');"
                                  "insert into guanzhub values ('999999', '已下架', '2008-03-09 00:00:00', '☆');"));
    }

    // The grid row showing the code, 0 when none does.
    static int rowOf(const ResultGrid* grid, const QString& code)
    {
        // Row 0 is the header, so the search starts at 1, which leaves 0 free to mean not found.
        for (int row = 1; row < grid->gridRowCount(); ++row) {
            if (grid->text(row, 1) == code)
                return row;
        }
        return 0;
    }

    static void rightClick(ResultGrid* grid, int gridRow)
    {
        // Grid row n is model row n − 1, because the grid's header row is not a model row.
        const QPoint centre = grid->visualRect(grid->model()->index(gridRow - 1, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centre);
    }

    static void trigger(QWidget* window, const char* item)
    {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("kuaimenu"));
        QVERIFY(menu);
        // The menu is hidden first, since a right-click leaves it open, and the action is then
        // triggered directly rather than clicked.
        menu->hide();
        auto* action = menu->findChild<QAction*>(QLatin1String(item));
        QVERIFY2(action, item);
        action->trigger();
    }

private slots:
    void showsWatchedFundsWithTheirFigures()
    {
        PortfolioFixture fixture;
        QVERIFY(addWatchedFunds(fixture));
        WatchListWindow window(fixture.context);
        QCOMPARE(window.objectName(), QStringLiteral("Form2"));
        QCOMPARE(window.windowTitle(), QStringLiteral("自选基金"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label10"))->text(),
                 QStringLiteral("单击列标头改变排列顺序,右击有快捷菜单。"));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QVERIFY(grid);
        // The rows are the header plus three funds. The grid has one column more than WatchList's
        // fifteen, the leading 序号, so grid column n + 1 shows WatchList column n.
        QCOMPARE(grid->gridRowCount(), 4);
        QCOMPARE(grid->gridColumnCount(), 16);
        QCOMPARE(grid->text(0, 0), QStringLiteral("序号"));
        QCOMPARE(grid->text(0, 4), QStringLiteral("关注程度"));
        QCOMPARE(grid->text(0, 15), QStringLiteral("今年回报"));
        QVERIFY(rowOf(grid, QStringLiteral("999999")) == 0);
        const int watched = rowOf(grid, QStringLiteral("110011"));
        QCOMPARE(grid->text(watched, 4), QStringLiteral("☆☆"));
        // The unit value 3 is shown with two decimals.
        QCOMPARE(grid->text(watched, 5), QStringLiteral("3.00"));
        // Column widths are given in twips and converted with twipsToPixels.
        QCOMPARE(grid->columnWidth(2), twipsToPixels(1500));

        QStringList items;
        for (QAction* action : window.findChild<QMenu*>(QStringLiteral("kuaimenu"))->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->objectName() + ' ' + action->text());
        QCOMPARE(items, (QStringList{"kkxiuguanzhu 修改关注程度", "kkshanguanzhu 从自选基金中删除",
                                     "kkgaikuang 查看基金概况", "kkjiaruyigou 加入已购基金", "-", "kkshuaxikj 刷新"}));
    }

    void colorsPositiveWeeklyGainRed()
    {
        PortfolioFixture fixture;
        QVERIFY(addWatchedFunds(fixture));
        WatchListWindow window(fixture.context);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        const auto foreground = [grid](const QString& code, int column) {
            return grid->model()->index(rowOf(grid, code) - 1, column).data(Qt::ForegroundRole);
        };
        // Column 7 holds the weekly gain, colored red only for 000001's positive 2.5. Zero and
        // negative gains, and the other columns, carry no foreground.
        QCOMPARE(foreground(QStringLiteral("000001"), 7).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!foreground(QStringLiteral("000001"), 8).isValid());
        QVERIFY(!foreground(QStringLiteral("110011"), 7).isValid());
        QVERIFY(!foreground(QStringLiteral("161725"), 7).isValid());
    }

    void emptyListLeavesBlankGrid()
    {
        PortfolioFixture fixture;
        // The only watched code has no fund row, so the list is empty: every cell is blank and no
        // prompt is shown.
        QVERIFY(fixture.database.exec(QStringLiteral("insert into guanzhub (code) values ('999999')")));
        WatchListWindow window(fixture.context);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        for (int row = 0; row < grid->gridRowCount(); ++row) {
            for (int column = 0; column < grid->gridColumnCount(); ++column)
                QCOMPARE(grid->text(row, column), QString());
        }
        QVERIFY(fixture.prompt.shown.isEmpty());
    }

    void contextMenuEditsTheWatchList()
    {
        PortfolioFixture fixture;
        QVERIFY(addWatchedFunds(fixture));
        // The skin file is written under the database folder before the window opens, so the
        // dialog's style sheet can be checked for its color.
        QVERIFY(QDir(fixture.database.folder()).mkpath(QStringLiteral("skin")));
        QFile skin(fixture.database.folder() + QStringLiteral("skin/window.qss"));
        QVERIFY(skin.open(QIODevice::WriteOnly));
        skin.write("QWidget { color: #0a0b0c; }");
        skin.close();
        WatchListWindow window(fixture.context);
        window.resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));

        // The header row is current after loading: nothing to change.
        trigger(&window, "kkxiuguanzhu");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("请选中基金"));

        auto* menu = window.findChild<FundMenu*>(QStringLiteral("kuaimenu"));
        rightClick(grid, rowOf(grid, QStringLiteral("110011")));
        QCOMPARE(menu->fund(), (FundRef{QStringLiteral("110011"), QStringLiteral("易方达中小盘")}));
        trigger(&window, "kkxiuguanzhu");
        QDialog* dialog = nullptr;
        // The dialog is looked up among the top-level widgets by name, because it has no parent to
        // search from.
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->objectName() == QStringLiteral("Form13"))
                dialog = qobject_cast<QDialog*>(topLevel);
        }
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // Not a child of the watch list, which a refresh replaces; skinned like every window.
        QVERIFY(!dialog->parent());
        QVERIFY(dialog->styleSheet().contains(QStringLiteral("#0a0b0c")));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改关注程度"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("请选择关注程度："));
        auto* level = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
        // The level box starts at ☆ although 110011 is at ☆☆, and it offers the five levels.
        QCOMPARE(level->currentText(), QStringLiteral("☆"));
        QCOMPARE(level->count(), 5);
        level->setEditText(QStringLiteral("  ☆☆☆☆ "));
        // Another pick while the dialog is open does not redirect the change.
        rightClick(grid, rowOf(grid, QStringLiteral("000001")));
        menu->hide();
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
        QCOMPARE(confirm->text(), QStringLiteral("确　定"));
        // Confirming deletes the dialog, so a QPointer is polled with QTRY_VERIFY until the event
        // loop has removed it.
        QPointer<QDialog> closing(dialog);
        confirm->click();
        QTRY_VERIFY(closing.isNull());
        const QueryResult levels = fixture.database.query(QStringLiteral("select code, guanzhuchd from guanzhub "
                                                                         "order by code"));
        QCOMPARE(levels.value(0, 1).toString(), QStringLiteral("☆"));
        // 000001, picked last, keeps ☆, while 110011 gets the trimmed level.
        QCOMPARE(levels.value(1, 1).toString(), QStringLiteral("☆☆☆☆"));
        // The grid shows the new level only after a refresh.
        QCOMPARE(grid->text(rowOf(grid, QStringLiteral("110011")), 4), QStringLiteral("☆☆"));

        rightClick(grid, rowOf(grid, QStringLiteral("161725")));
        trigger(&window, "kkshanguanzhu");
        // Deleting updates the grid at once: one fund row fewer and the code gone, as well as the
        // table row.
        QCOMPARE(grid->gridRowCount(), 3);
        QCOMPARE(rowOf(grid, QStringLiteral("161725")), 0);
        QCOMPARE(fixture.database.query(QStringLiteral("select * from guanzhub where code='161725'")).rowCount(), 0);

        rightClick(grid, rowOf(grid, QStringLiteral("000001")));
        trigger(&window, "kkjiaruyigou");
        // Adding to purchases shows the purchases form and stores a purchase with the fund's unit
        // value 1.5 as its buy value.
        QCOMPARE(fixture.host.shown, QStringList{QStringLiteral("Form5")});
        QCOMPARE(fixture.database.query(QStringLiteral("select name, goujinzhi from goumaib")).rows,
                 (QList<QVariantList>{{QStringLiteral("华夏成长"), 1.5}}));

        // The menu still holds 000001 from the last right-click, so the info link requested names
        // that code.
        trigger(&window, "kkgaikuang");
        QVERIFY(fixture.session.pendingInfoUrl.contains(QStringLiteral("000001")));
        QCOMPARE(fixture.host.shown.last(), QStringLiteral("Form15"));

        trigger(&window, "kkshuaxikj");
        // The refresh runs later from the event loop: nothing is opened right after the trigger,
        // and Form2 is opened once events are processed.
        QVERIFY(fixture.host.opened.isEmpty());
        QTRY_COMPARE(fixture.host.opened, QStringList{QStringLiteral("Form2")});
    }
};

QTEST_MAIN(WatchListWindowTest)
#include "WatchListWindowTest.moc"
