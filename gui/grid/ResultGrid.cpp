/*
 * Shows a QueryResult in a read-only table that selects whole rows. Callers address cells by grid
 * row: row 0 is the header and grid row n is model row n-1. Selection, copying, export rows and
 * the right-click pick all translate between the two numberings. Header presses sort through the
 * model, in a direction kept in the shared paixu value. A right click on a row picks the fund
 * named by the configured columns. It also lends the grid's own actions to the window's context
 * menu, or to a menu of the grid's own, while that menu is open.
 */
#include "ResultGrid.h"

#include "Look.h"
#include "TableText.h"
#include "ValueText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

constexpr char FundActionProperty[] = "fundAction";

} // namespace

ResultGrid::ResultGrid(QWidget* parent) : QTableView(parent), m_model(new ResultModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of one text line plus 6 pixels, so rows never grow with their content.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(twipsToPixels(1200));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Connected after setModel, so the header has laid out the new columns when the widths are fitted.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ResultGrid::fitColumnsToContents);
    // A header press also reports grid row 0 to listeners, then flips the direction before
    // sorting, so two presses on the same column sort it one way and then the other.
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) {
        emit pressedOnRow(0);
        flipSortDirection();
        sortByHeader(column);
    });
}

void ResultGrid::setColumnWidthTwips(int column, int twips)
{
    // Zero or a negative width hides the column rather than drawing it empty.
    if (twips <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    // The twips width is only a minimum: a wider cell or header wins.
    setColumnWidth(column, std::max(twipsToPixels(twips), contentWidth(column)));
}

int ResultGrid::contentWidth(int column) const
{
    // Only the model's widest row is measured, not every row; the extra pixel covers the grid line
    // when lines are shown.
    int width = horizontalHeader()->sectionSizeHint(column);
    const int row = m_model->widestRow(column);
    if (row >= 0)
        width = std::max(width, sizeHintForIndex(m_model->index(row, column)).width() + (showGrid() ? 1 : 0));
    return width;
}

void ResultGrid::fitColumnsToContents()
{
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!isColumnHidden(column))
            setColumnWidth(column, std::max(horizontalHeader()->defaultSectionSize(), contentWidth(column)));
    }
}

void ResultGrid::setRowPick(PickColumns columns, QMenu* contextMenu)
{
    m_pickColumns = columns;
    m_contextMenu = contextMenu;
}

void ResultGrid::addGridAction(QAction* action)
{
    m_gridActions.append(action);
}

QList<QAction*> ResultGrid::gridActions() const
{
    QList<QAction*> actions;
    // QPointer skips actions deleted since they were added.
    for (const QPointer<QAction>& action : m_gridActions) {
        if (action)
            actions.append(action);
    }
    return actions;
}

void ResultGrid::setCurrentGridRow(int gridRow)
{
    // Zero or less selects nothing and clears the current cell; grid row 3 selects model row 2.
    if (gridRow <= 0) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    selectRow(gridRow - 1);
}

QList<QStringList> ResultGrid::shownRows() const
{
    QList<int> modelRows(m_model->rowCount());
    std::iota(modelRows.begin(), modelRows.end(), 0);
    return shownRows(modelRows);
}

QList<QStringList> ResultGrid::selectedShownRows() const
{
    QList<int> modelRows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        modelRows.append(index.row());
    // Sorted so the copied rows keep the model's order rather than the order in which they were
    // selected.
    std::sort(modelRows.begin(), modelRows.end());
    return shownRows(modelRows);
}

QList<QStringList> ResultGrid::shownRows(const QList<int>& modelRows) const
{
    QList<int> columns;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!isColumnHidden(column))
            columns.append(column);
    }
    const auto rowTexts = [this, &columns](int gridRow) {
        QStringList texts;
        texts.reserve(columns.size());
        for (const int column : columns)
            texts.append(text(gridRow, column));
        return texts;
    };
    QList<QStringList> rows;
    rows.reserve(modelRows.size() + 1);
    // The header row always comes first: model rows {0, 2} give grid rows 0, 1 and 3.
    rows.append(rowTexts(0));
    for (const int modelRow : modelRows)
        rows.append(rowTexts(modelRow + 1));
    return rows;
}

void ResultGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        // The copy key is always consumed: with nothing selected the clipboard keeps what it held,
        // and the table's own copy handling never runs.
        if (selectionModel()->hasSelection())
            QGuiApplication::clipboard()->setText(tabSeparatedText(selectedShownRows()));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // -1 marks a press outside any row; a valid index always gives grid row 1 or more.
    const int gridRow = index.isValid() ? index.row() + 1 : -1;
    if (gridRow > 0)
        emit pressedOnRow(gridRow);
    if (event->button() == Qt::LeftButton)
        flipSortDirection();
    if (event->button() == Qt::RightButton && gridRow > 0) {
        pickRow(gridRow, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ResultGrid::flipSortDirection()
{
    // paixu alternates between 1 and 2; sortByHeader reads 1 as ascending and any other value as
    // descending.
    m_sortState->paixu = m_sortState->paixu == 1 ? 2 : 1;
}

void ResultGrid::sortByHeader(int column)
{
    setUpdatesEnabled(false);
    m_model->sortRows(column, m_sortState->paixu == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    setUpdatesEnabled(true);
}

void markFundAction(QAction* action)
{
    // popUpContextMenu hides actions that carry this property when the pressed row has no fund
    // code.
    action->setProperty(FundActionProperty, true);
}

void ResultGrid::pickRow(int gridRow, const QPoint& globalPosition)
{
    selectRow(gridRow - 1);
    // With a code column configured, a blank code means the row names no fund: the menu opens
    // without fund actions and the last picked fund stays as it was.
    if (m_pickColumns.code >= 0 && text(gridRow, m_pickColumns.code).trimmed().isEmpty()) {
        popUpContextMenu(globalPosition, false);
        return;
    }
    pickFund(gridRow);
    popUpContextMenu(globalPosition, true);
}

void ResultGrid::pickFund(int gridRow)
{
    FundRef fund;
    if (m_pickColumns.code >= 0)
        fund.code = text(gridRow, m_pickColumns.code).trimmed();
    if (m_pickColumns.name >= 0)
        fund.name = text(gridRow, m_pickColumns.name).trimmed();
    if (m_pickColumns.purchaseId >= 0)
        fund.purchaseId = qint64(leadingNumber(text(gridRow, m_pickColumns.purchaseId)));
    m_pickedFund = fund;
    emit fundPicked(fund);
}

void ResultGrid::popUpContextMenu(const QPoint& globalPosition, bool rowNamesFund)
{
    QList<QAction*> own = gridActions();
    if (!rowNamesFund)
        own.removeIf([](const QAction* action) { return action->property(FundActionProperty).toBool(); });
    if (!m_contextMenu) {
        if (own.isEmpty())
            return;
        if (!m_ownMenu)
            m_ownMenu = new QMenu(this);
        m_ownMenu->clear();
        m_ownMenu->addActions(own);
        m_ownMenu->popup(globalPosition);
        return;
    }
    // The window's menu is shown itself (it carries the window's skin and may serve several grids), so this
    // grid's entries are lent to it while it is open, and the fund actions hidden for a row without a fund
    // are shown again, when it closes.
    QList<QPointer<QAction>> hidden;
    if (!rowNamesFund) {
        for (QAction* action : m_contextMenu->actions()) {
            if (action->isVisible() && action->property(FundActionProperty).toBool()) {
                action->setVisible(false);
                hidden.append(action);
            }
        }
    }
    if (!own.isEmpty()) {
        if (!m_separator) {
            m_separator = new QAction(this);
            m_separator->setSeparator(true);
        }
        m_contextMenu->addAction(m_separator);
        m_contextMenu->addActions(own);
    }
    connect(
        m_contextMenu, &QMenu::aboutToHide, this,
        [this, menu = m_contextMenu, lent = own.isEmpty() ? QList<QPointer<QAction>>() : m_gridActions, hidden] {
            if (!lent.isEmpty())
                menu->removeAction(m_separator);
            for (const QPointer<QAction>& action : lent) {
                if (action)
                    menu->removeAction(action);
            }
            for (const QPointer<QAction>& action : hidden) {
                if (action)
                    action->setVisible(true);
            }
        },
        Qt::SingleShotConnection);
    m_contextMenu->popup(globalPosition);
}

void FillGrid(const QueryResult& result, ResultGrid* grid, int firstColumn)
{
    grid->resultModel()->fill(result, firstColumn);
}

void fillResultGrid(ResultGrid* grid, const QueryResult& result, const QString& serialHeader)
{
    grid->setUpdatesEnabled(false);
    // The result starts at column 1, leaving column 0 for the serial column, whose header is set
    // next and whose width is at least 500 twips.
    FillGrid(result, grid, 1);
    grid->setText(0, 0, serialHeader);
    grid->setColumnWidthTwips(0, 500);
    grid->setUpdatesEnabled(true);
}

void setRowColorWeeklyGain(ResultGrid* grid)
{
    // A fixed column of the grid; the loop starts at row 1, skipping the header.
    constexpr int WeeklyGainColumn = 7;
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        const QString text = grid->text(row, WeeklyGainColumn);
        // Only numeric texts above zero are painted; "0" or a negative value keeps its color.
        if (isNumberText(text) && leadingNumber(text) > 0)
            grid->resultModel()->setCellForeground(row, WeeklyGainColumn, GainRed);
    }
    grid->setCurrentGridRow(0);
}

bool setRowColorWatchList(ResultGrid* grid, Database& db)
{
    const auto watched = db.query(QStringLiteral("select code as code  FROM guanzhub "));
    // A failed query leaves the grid untouched and returns false.
    if (!watched)
        return false;
    QSet<QString> codes;
    for (const QVariantList& row : watched->rows)
        codes.insert(row.value(0).toString().trimmed());
    if (!codes.isEmpty()) {
        for (int row = 1; row < grid->gridRowCount(); ++row) {
            // Codes are trimmed on both sides before they are compared with grid column 1.
            if (codes.contains(grid->text(row, 1).trimmed()))
                grid->resultModel()->setRowBackground(row, WatchedOrange);
        }
    }
    grid->setCurrentGridRow(0);
    return true;
}
