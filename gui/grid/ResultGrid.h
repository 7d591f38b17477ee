#pragma once

#include "FundRef.h"
#include "ResultModel.h"

#include <QList>
#include <QPointer>
#include <QTableView>

class Database;
class QAction;
class QMenu;

// The sort direction a window's grids share: 0 before the first click, then 1 ascending, 2 descending.
struct GridSortState {
    int paixu = 0;
};

// Which columns a right-click row pick reads the fund from; -1 reads nothing.
struct PickColumns {
    int code = 1;
    int name = 2;
    int purchaseId = -1;
};

// Marks a context-menu entry that acts on the picked fund, so that rows naming no fund leave it out.
void markFundAction(QAction* action);

// A result grid: header row, serial column, query columns. A left click anywhere flips the window's
// sort direction; a click on the header row then sorts by the clicked column. A right click on a
// data row selects it, picks the row's fund (fundPicked) and pops up the window's context menu followed
// by the grid's own actions. A row without a fund code (a totals row, a row whose texts were cleared) is
// no fund to act on: it keeps the last pick, and the menu leaves out the entries marked as fund actions.
class ResultGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ResultGrid(QWidget* parent = nullptr);

    ResultModel* resultModel() const { return m_model; }
    // Grid coordinates: row 0 is the header row, data rows start at 1.
    QString text(int gridRow, int column) const { return m_model->text(gridRow, column); }
    void setText(int gridRow, int column, const QString& text) { m_model->setText(gridRow, column, text); }
    int gridRowCount() const { return m_model->gridRowCount(); }
    int gridColumnCount() const { return m_model->columnCount(); }

    // The least width of the column; it is drawn wider when its header or a cell needs more room, so no
    // text is cut. A width of 0 hides the column.
    void setColumnWidthTwips(int column, int twips);
    // The width the column needs to show its header and its widest cell whole.
    int contentWidth(int column) const;
    void setSortState(GridSortState* state) { m_sortState = state; }
    void setRowPick(PickColumns columns, QMenu* contextMenu);
    // The fund of the row last picked; empty before the first pick.
    FundRef pickedFund() const { return m_pickedFund; }
    // Picks the fund of a data row as a right click does, without a menu (a double-click that picks).
    void pickFund(int gridRow);
    // Adds an entry that belongs to this grid rather than to its window: a right click on a data row
    // shows it after the window's context menu and a separator, or alone when the window has none.
    // The grid does not own the action; one destroyed before the grid simply drops out of the menu.
    void addGridAction(QAction* action);
    QList<QAction*> gridActions() const;
    // Makes the row current (0 clears the current row).
    void setCurrentGridRow(int gridRow);

    // The header and every data row as shown: the shown texts in the current order, hidden columns left out.
    QList<QStringList> shownRows() const;
    // The header and the selected data rows, as shown.
    QList<QStringList> selectedShownRows() const;

signals:
    // Any mouse button pressed over the grid; gridRow is the row under the pointer (0 for the header).
    void pressedOnRow(int gridRow);
    // A right click picked the fund of a row, just before the context menu opens.
    void fundPicked(const FundRef& fund);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Ctrl+C copies the selected rows with the header as tab-separated text.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitColumnsToContents();
    void flipSortDirection();
    void sortByHeader(int column);
    void pickRow(int gridRow, const QPoint& globalPosition);
    void popUpContextMenu(const QPoint& globalPosition, bool rowNamesFund);
    QList<QStringList> shownRows(const QList<int>& modelRows) const;

    ResultModel* m_model;
    GridSortState m_ownSortState;
    GridSortState* m_sortState = &m_ownSortState;
    FundRef m_pickedFund;
    PickColumns m_pickColumns;
    QMenu* m_contextMenu = nullptr;
    QList<QPointer<QAction>> m_gridActions;
    // The menu shown when the window has none; with a window menu the grid's actions are lent to it.
    QMenu* m_ownMenu = nullptr;
    QAction* m_separator = nullptr;
};

// Fills the grid from the result with the result's columns from firstColumn on (see ResultModel::fill).
void FillGrid(const QueryResult& result, ResultGrid* grid, int firstColumn = 1);

// The way every window fills a result grid: drawing off, FillGrid, header of column 0, width of column
// 0 of 500 twips, drawing on.
void fillResultGrid(ResultGrid* grid, const QueryResult& result, const QString& serialHeader = QStringLiteral("序号"));

// Weekly-gain colouring: the 周增长率 cell (column 7) of every data row whose value reads as a number
// greater than 0 turns red.
void setRowColorWeeklyGain(ResultGrid* grid);

// Watch-list highlight: every data row whose code (column 1, trimmed) is in the watch list gets an
// orange background. Returns false and leaves the grid as it is when the watch list cannot be read.
bool setRowColorWatchList(ResultGrid* grid, Database& db);

inline const QColor GainRed(255, 0, 0);
inline const QColor WatchedOrange(255, 165, 0);
