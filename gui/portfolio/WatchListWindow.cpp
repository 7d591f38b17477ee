/*
 * Shows the watch list in a grid whose menu adds change-level, delete and refresh commands to the
 * shared fund entries. setGridData reads rows through WatchList and refills the grid with its
 * colouring; a removal reloads it in place. Changing the level opens a separate dialog, and
 * refresh replaces the whole window by reopening it by name after the menu handler returns.
 */
#include "WatchListWindow.h"

#include "AppContext.h"
#include "AttentionLevelDialog.h"
#include "FormNames.h"
#include "FundMenu.h"
#include "GridExport.h"
#include "Look.h"
#include "WatchList.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>

WatchListWindow::WatchListWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_grid(new ResultGrid(this)),
      m_menu(new FundMenu(context, {FundMenu::Entry::ViewProfile, FundMenu::Entry::AddToPurchases}, this))
{
    setObjectName(FormName::WatchList);
    setWindowTitle(QStringLiteral("自选基金"));
    applyWindowBackColor(this);

    auto* hint = new QLabel(QStringLiteral("单击列标头改变排列顺序,右击有快捷菜单。"), this);
    hint->setObjectName(QStringLiteral("Label10"));
    setLabelColor(hint, LabelOrange);

    using Place = FundMenu::Place;
    // With the constructor's entries the menu reads: 修改关注程度, 从自选基金中删除, 查看基金概况, 加入已购基金, separator,
    // 刷新.
    QAction* changeLevel =
        m_menu->addWindowEntry("kkxiuguanzhu", QStringLiteral("修改关注程度"), Place::BeforeFundEntries);
    QAction* remove =
        m_menu->addWindowEntry("kkshanguanzhu", QStringLiteral("从自选基金中删除"), Place::BeforeFundEntries);
    // Both act on the picked fund: a row naming none must not act on an earlier pick.
    markFundAction(changeLevel);
    markFundAction(remove);
    connect(changeLevel, &QAction::triggered, this, &WatchListWindow::changeAttentionLevel);
    connect(remove, &QAction::triggered, this, &WatchListWindow::removePickedFund);
    m_menu->addWindowSeparator();
    connect(m_menu->addWindowEntry("kkshuaxikj", QStringLiteral("刷新")), &QAction::triggered, this,
            &WatchListWindow::refresh);

    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_grid->setSortState(&m_sortState);
    addExportAction(m_grid, m_context.prompt);
    // Served with default columns, so whether it gets the chart entry depends on PickColumns'
    // default code column.
    m_menu->serve(m_grid);

    auto* layout = new QGridLayout(this);
    layout->addWidget(hint, 0, 0, Qt::AlignRight);
    layout->addWidget(m_grid, 1, 0);
    layout->setRowStretch(1, 1);

    setGridData();
}

void WatchListWindow::setGridData()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    WatchList watchList(*db);
    const auto rows = watchList.rows();
    if (!rows) {
        m_context.prompt.notice(watchList.errorString());
        return;
    }
    db->close();
    // An empty list clears the texts and skips the widths and row colours.
    if (rows->isEmpty()) {
        m_grid->resultModel()->clearTexts();
        return;
    }
    fillResultGrid(m_grid, *rows);
    m_grid->setColumnWidthTwips(2, 1500);
    setRowColorWeeklyGain(m_grid);
}

void WatchListWindow::changeAttentionLevel()
{
    const QModelIndex current = m_grid->currentIndex();
    // Reads the grid's current row rather than the menu's pick; row 0 or a row whose code cell is
    // empty or holds the header text counts as nothing selected.
    const int gridRow = current.isValid() ? current.row() + 1 : 0;
    const QString code = m_grid->text(gridRow, 1).trimmed();
    if (gridRow == 0 || code.isEmpty() || code == QLatin1String("基金代码")) {
        m_context.prompt.notice(QStringLiteral("请选中基金"));
        return;
    }
    // A window of its own: a refresh replaces this window, and the open dialog must outlive it.
    auto* dialog = new AttentionLevelDialog(m_context, code);
    dialog->show();
}

void WatchListWindow::removePickedFund()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    WatchList watchList(*db);
    // Removes by the menu's picked code; on failure the grid is left as it was.
    if (!watchList.remove(m_menu->fund().code)) {
        m_context.prompt.notice(watchList.errorString());
        return;
    }
    db->close();
    setGridData();
}

void WatchListWindow::refresh()
{
    // The host closes this window when it opens the new one, so the reopening waits until this handler
    // has returned.
    WindowHost& host = m_context.host;
    const QString name = objectName();
    // The window's name is copied, so the delayed call reads nothing from this window.
    QTimer::singleShot(0, [&host, name] { host.openForm(name, NoFund); });
}
