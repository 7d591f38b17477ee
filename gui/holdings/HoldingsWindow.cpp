/*
 * Shows the holdings valued from the ledger in an upper grid and the ledger's events in a lower
 * one, with the window's fund menu on both and entries to sell, toggle reinvestment, skip a
 * planned purchase or delete a sale. reload opens the database, reads the ledger, starts a
 * background history fetch when none is running, values the holdings for today and refills both
 * grids. Every action that writes the ledger, and the end of a fetch, finishes by calling reload,
 * so the grids are always rebuilt from a fresh read. The two grids share one sort state, and the
 * set of hidden holdings columns survives each refill.
 */
#include "HoldingsWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FundMenu.h"
#include "GridExport.h"
#include "HistoryRefresh.h"
#include "Holdings.h"
#include "HoldingsTable.h"
#include "ImportPreviewWindow.h"
#include "LedgerBook.h"
#include "LedgerRead.h"
#include "LedgerReader.h"
#include "Look.h"
#include "PurchasesWindow.h"
#include "SaleDialog.h"
#include "ValueText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The least width of the notes, the last column, which stretches over the room the figures leave however
// long a note is.
constexpr int NoteWidthTwips = 2400;

} // namespace

// Grids are set up before the menus that serve them, and the refresh's finished signal is
// connected before the first reload can start a fetch.
HoldingsWindow::HoldingsWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_grid(new ResultGrid(this)), m_events(new ResultGrid(this)),
      m_menu(new FundMenu(context, ScreeningFundEntries, this)), m_dataDate(new QLabel(this)),
      m_fetchState(new QLabel(this)), m_refresh(new HistoryRefresh(context.settings, this))
{
    setObjectName(FormName::Holdings);
    setWindowTitle(HoldingsCaption);
    applyWindowBackColor(this);
    resize(twipsToPixels(15000), twipsToPixels(7800));

    m_dataDate->setObjectName(QStringLiteral("Label1"));
    setLabelColor(m_dataDate, LabelOrange);
    m_fetchState->setObjectName(QStringLiteral("Label2"));
    setLabelColor(m_fetchState, LabelBrown);

    setUpGrids();
    setUpMenus();
    layOut();
    connect(m_refresh, &HistoryRefresh::finished, this, &HoldingsWindow::historiesRefreshed);
    reload();
}

void HoldingsWindow::setUpGrids()
{
    // Both grids point at one m_sortState, so a click on either flips the same direction; the
    // four-decimal settings are made before any fill because they apply at every later fill.
    for (ResultGrid* grid : {m_grid, m_events}) {
        grid->setSortState(&m_sortState);
        for (const QString& column : HoldingsFourDecimalColumns)
            grid->resultModel()->setColumnDecimals(column, 4);
    }
    // m_hiddenColumns starts with the rarely read columns; fill applies it after every refill and
    // the header's column menu changes it.
    for (const HoldingsColumn column : HoldingsRarelyReadColumns)
        m_hiddenColumns.insert(gridColumn(column));
    // Only the holdings grid aligns its days column right; the events grid keeps integers left.
    m_grid->resultModel()->setColumnAlignedRight(HoldingsDaysColumn);
    // The notes take the room the figures leave, whole in their tooltips, so that a long note does not
    // push the view sideways.
    m_grid->resultModel()->setColumnToolTips(QStringLiteral("备注"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_events->setObjectName(QStringLiteral("MSHFlexGrid2"));
    // A right click on the holdings header opens the column menu built in showColumnMenu instead
    // of acting on a row.
    m_grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &HoldingsWindow::showColumnMenu);
}

void HoldingsWindow::setUpMenus()
{
    m_menu->addWindowSeparator();
    m_menu->addReopenEntry();
    // Sell, reinvest and skip are marked as fund actions, so a row without a fund code leaves them
    // out; plans, import and export are unmarked and show for any data row.
    QAction* sell = m_menu->addWindowEntry("maichu", QStringLiteral("卖出…"));
    markFundAction(sell);
    connect(sell, &QAction::triggered, this, &HoldingsWindow::openSale);
    m_reinvest = m_menu->addWindowEntry("hongli", QStringLiteral("红利再投资"));
    m_reinvest->setCheckable(true);
    markFundAction(m_reinvest);
    connect(m_reinvest, &QAction::triggered, this, &HoldingsWindow::setReinvested);
    m_skip = m_menu->addWindowEntry("tiaoguo", QStringLiteral("跳过这笔定投"));
    markFundAction(m_skip);
    connect(m_skip, &QAction::triggered, this, &HoldingsWindow::skipPlanPurchase);
    QAction* plans = m_menu->addWindowEntry("dingtou", QStringLiteral("定投计划"));
    connect(plans, &QAction::triggered, this, &HoldingsWindow::openPlans);
    QAction* importRecords = m_menu->addWindowEntry("daoru", QStringLiteral("导入交易记录…"));
    connect(importRecords, &QAction::triggered, this, [this] { openLedgerImport(m_context, this); });
    QAction* exportRecords = m_menu->addWindowEntry("daochu", QStringLiteral("导出交易记录…"));
    connect(exportRecords, &QAction::triggered, this, [this] { exportLedgerFile(m_context); });
    addExportAction(m_grid, m_context.prompt);
    m_menu->serve(m_grid);

    // The delete-sale entry is owned by the events grid and belongs to that grid alone, so it
    // never shows in the holdings grid's menu.
    m_removeSale = new QAction(QStringLiteral("删除这笔卖出"), m_events);
    m_removeSale->setObjectName(QStringLiteral("shanchumaichu"));
    markFundAction(m_removeSale);
    connect(m_removeSale, &QAction::triggered, this, &HoldingsWindow::removeSale);
    m_events->addGridAction(m_removeSale);
    addExportAction(m_events, m_context.prompt);
    // The events grid reads the picked fund from its own code and name columns; the holdings grid
    // is served without columns.
    m_menu->serve(m_events, {gridColumn(EventColumn::Code), gridColumn(EventColumn::Name)});
    // Picks from both grids land in rowPicked, which tells them apart by sender().
    connect(m_grid, &ResultGrid::fundPicked, this, &HoldingsWindow::rowPicked);
    connect(m_events, &ResultGrid::fundPicked, this, &HoldingsWindow::rowPicked);
}

void HoldingsWindow::layOut()
{
    auto* sellButton = new QPushButton(QStringLiteral("卖出"), this);
    sellButton->setObjectName(QStringLiteral("Command1"));
    connect(sellButton, &QPushButton::clicked, this, &HoldingsWindow::openSale);
    auto* plansButton = new QPushButton(QStringLiteral("定投计划"), this);
    plansButton->setObjectName(QStringLiteral("Command2"));
    connect(plansButton, &QPushButton::clicked, this, &HoldingsWindow::openPlans);
    auto* pathButton = new QPushButton(QStringLiteral("持仓走势"), this);
    pathButton->setObjectName(QStringLiteral("Command3"));
    connect(pathButton, &QPushButton::clicked, this,
            [this] { m_context.host.openForm(FormName::PortfolioPath, NoFund); });
    auto* importButton = new QPushButton(QStringLiteral("导入交易记录…"), this);
    importButton->setObjectName(QStringLiteral("Command4"));
    connect(importButton, &QPushButton::clicked, this, [this] { openLedgerImport(m_context, this); });
    auto* exportButton = new QPushButton(QStringLiteral("导出交易记录…"), this);
    exportButton->setObjectName(QStringLiteral("Command5"));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportLedgerFile(m_context); });
    auto* eventsCaption = new QLabel(QStringLiteral("交易记录"), this);
    eventsCaption->setObjectName(QStringLiteral("Label3"));
    setLabelColor(eventsCaption, LabelOrange);

    // The date label takes the spare width, pushing the buttons right; the holdings grid gets
    // three times the height share of the events grid.
    auto* top = new QHBoxLayout;
    top->addWidget(m_dataDate, 1);
    top->addWidget(m_fetchState);
    top->addWidget(sellButton);
    top->addWidget(plansButton);
    top->addWidget(pathButton);
    top->addWidget(importButton);
    top->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 3);
    layout->addWidget(eventsCaption);
    layout->addWidget(m_events, 1);
}

bool HoldingsWindow::isFetchingHistories() const
{
    return m_refresh->isRunning();
}

void HoldingsWindow::showAdded(const FundRef&)
{
    reload();
}

void HoldingsWindow::reload()
{
    // An unopened database or unread ledger ends the reload with both grids as they were.
    auto db = m_context.openDatabase();
    if (!db)
        return;
    auto records = readLedgerOrTell(*db, m_context.prompt);
    if (!records)
        return;
    const QDate today = QDate::currentDate();
    // The histories the ledger needs are fetched in the background (a fund bought or planned meanwhile
    // too), and the ledger is valued again when they are in.
    if (!m_refresh->isRunning()) {
        QString error;
        // A failed check for stale funds is only reported; the valuing below still runs on the
        // stored histories. The fetch label changes only when at least one fetch actually started.
        const auto stale = HistoryRefresh::staleFunds(*db, *records, today, &error);
        if (!stale) {
            m_context.prompt.notice(error);
        } else if (const QStringList started = m_refresh->startUntried(*stale); !started.isEmpty()) {
            m_fetchState->setText(QStringLiteral("正在下载 %1 只基金的净值历史…").arg(started.size()));
        }
    }
    // The database is closed before valuing, since valueHoldings works on the records in memory.
    db->close();
    // The problems the refresh knows of at this moment go into the records handed to
    // valueHoldings.
    records->historyProblems = m_refresh->problems();
    // Kept so rowPicked can set the reinvest check without opening the database.
    m_reinvested = records->reinvested;
    fill(valueHoldings(*records, today));
}

void HoldingsWindow::fill(const HoldingsView& view)
{
    m_dataDate->setText(QStringLiteral("汇总数据日期：%1    每只基金按自己最新的单位净值计算；没有净值的不计入合计。")
                            .arg(view.dataDate.isValid() ? view.dataDate.toString(QStringLiteral("yyyy-MM-dd"))
                                                         : QStringLiteral("无")));
    // fillResultGrid rebuilds the model, so every width, pin, text and colour below has to come
    // after it.
    fillResultGrid(m_grid, holdingsTable(view));
    m_grid->setColumnWidthTwips(gridColumn(HoldingsColumn::Name), 1800);
    m_grid->setColumnWidthTwips(gridColumn(HoldingsColumn::ProfitPercent), 1400);
    m_grid->setColumnWidthTwips(gridColumn(HoldingsColumn::YearlyRate), 1600);
    // Every column from FirstHiddenHoldingsColumn on gets width 0, which hides it; the column menu
    // lists only columns before it, so these cannot be shown from there.
    for (int column = gridColumn(FirstHiddenHoldingsColumn); column < m_grid->gridColumnCount(); ++column)
        m_grid->setColumnWidthTwips(column, 0);
    // Set in pixels with setColumnWidth rather than setColumnWidthTwips, so a long note does not
    // widen the column to fit its text.
    m_grid->setColumnWidth(gridColumn(HoldingsColumn::Note), twipsToPixels(NoteWidthTwips));
    for (const int column : std::as_const(m_hiddenColumns))
        m_grid->setColumnHidden(column, true);
    const int sumRows = holdingsSumRowCount(view);
    // The fill has just reset the pin, so the sum rows are pinned again; with a header and 11 data
    // rows (gridRowCount 12) and 2 sum rows, the serials of grid rows 10 and 11 are blanked.
    m_grid->resultModel()->setPinnedRowCount(sumRows);
    for (int row = m_grid->gridRowCount() - sumRows; row < m_grid->gridRowCount(); ++row)
        m_grid->setText(row, 0, QString());
    QList<int> gainColumns;
    for (const HoldingsColumn column : HoldingsGainColumns)
        gainColumns.append(gridColumn(column));
    colourGainsAndLosses(m_grid, gainColumns);
    // Clears the current row so none from before the refill stays current.
    m_grid->setCurrentGridRow(0);

    fillResultGrid(m_events, ledgerEventsTable(view));
    // The sale id column is hidden but still read by rowPicked and removeSale.
    m_events->setColumnWidthTwips(gridColumn(EventColumn::Sale), 0);
    colourGainsAndLosses(m_events, {gridColumn(EventColumn::RealisedProfit)});
    m_events->setCurrentGridRow(0);
}

void HoldingsWindow::colourGainsAndLosses(ResultGrid* grid, const QList<int>& columns)
{
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        for (const int column : columns) {
            const QString text = grid->text(row, column);
            if (!isNumberText(text))
                continue;
            // The sign comes from the shown text: above zero red, below zero LossGreen, zero and
            // non-numeric cells keep the default colour.
            const double shown = leadingNumber(text);
            if (shown > 0)
                grid->resultModel()->setCellForeground(row, column, GainRed);
            else if (shown < 0)
                grid->resultModel()->setCellForeground(row, column, LossGreen);
        }
    }
}

void HoldingsWindow::historiesRefreshed(bool stored)
{
    // With no problems the label reports an update when something was stored and is cleared
    // otherwise; with problems it gives their count.
    const auto problems = m_refresh->problems();
    if (problems.isEmpty())
        m_fetchState->setText(stored ? QStringLiteral("净值历史已更新。") : QString());
    else
        m_fetchState->setText(QStringLiteral("%1 只基金的净值历史没能下载，见各行备注。").arg(problems.size()));
    reload();
}

void HoldingsWindow::rowPicked(const FundRef& fund)
{
    // m_reinvested comes from the last reload.
    m_reinvest->setChecked(m_reinvested.contains(fund.code));
    const auto* grid = qobject_cast<const ResultGrid*>(sender());
    // currentIndex gives a model row, -1 when there is none, so the +1 turns it into a grid row
    // with 0 meaning no row; without a ResultGrid sender the row is 0 too and both entries below
    // are hidden.
    const int row = grid ? grid->currentIndex().row() + 1 : 0;
    // Only a plan's real purchase can be skipped, and only a sale deleted.
    m_skip->setVisible(grid == m_grid && row > 0 && !m_grid->text(row, gridColumn(HoldingsColumn::PlanDay)).isEmpty());
    m_removeSale->setVisible(grid == m_events && row > 0 &&
                             !m_events->text(row, gridColumn(EventColumn::Sale)).isEmpty());
}

void HoldingsWindow::showColumnMenu(const QPoint& position)
{
    // A new menu is built on every request and deletes itself when closed, so its checks always
    // reflect the current hidden state.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("liecaidan"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int column = 1; column < gridColumn(FirstHiddenHoldingsColumn); ++column) {
        QAction* shown = menu->addAction(m_grid->text(0, column));
        shown->setObjectName(QStringLiteral("lie%1").arg(column));
        shown->setCheckable(true);
        // Each entry is checked while its column is shown; toggling it calls showColumn for that
        // column.
        shown->setChecked(!m_grid->isColumnHidden(column));
        connect(shown, &QAction::toggled, this, [this, column](bool show) { showColumn(column, show); });
    }
    menu->popup(m_grid->horizontalHeader()->mapToGlobal(position));
}

void HoldingsWindow::showColumn(int column, bool show)
{
    // m_hiddenColumns is updated along with the view, so the choice survives the next refill.
    if (show) {
        m_hiddenColumns.remove(column);
        m_grid->setColumnHidden(column, false);
        // A column shown again gets a fresh width: the notes their fixed least width, any other
        // column what its header and widest cell need.
        m_grid->setColumnWidth(column, column == gridColumn(HoldingsColumn::Note) ? twipsToPixels(NoteWidthTwips)
                                                                                  : m_grid->contentWidth(column));
    } else {
        m_hiddenColumns.insert(column);
        m_grid->setColumnHidden(column, true);
    }
}

void HoldingsWindow::openSale()
{
    // The dialog opens for the fund last picked in the holdings grid, an empty FundRef before any
    // pick there.
    auto* dialog = new SaleDialog(m_context, m_grid->pickedFund(), this);
    dialog->show();
}

void HoldingsWindow::openPlans()
{
    m_context.host.openForm(FormName::InvestmentPlans, NoFund);
}

void HoldingsWindow::setReinvested(bool reinvested)
{
    // The menu's fund, with an empty code meaning nothing picked, in which case nothing is saved.
    const FundRef fund = m_menu->fund();
    if (fund.code.isEmpty())
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    LedgerBook book(*db);
    if (!book.setReinvested(fund.code, reinvested)) {
        // The checkable action has already flipped its check before triggering, so a failed save
        // flips it back.
        m_reinvest->setChecked(!reinvested);
        m_context.prompt.notice(
            QStringLiteral("不能保存 %1 的“红利再投资”选择：%2").arg(fund.code, book.errorString()));
        return;
    }
    db->close();
    reload();
}

void HoldingsWindow::skipPlanPurchase()
{
    const int row = m_grid->currentIndex().row() + 1;
    const QString plan = m_grid->text(row, gridColumn(HoldingsColumn::Plan));
    const QDate day = QDate::fromString(m_grid->text(row, gridColumn(HoldingsColumn::PlanDay)), Qt::ISODate);
    // Returns without asking when no row is current, the row has no plan, or its plan day is not
    // an ISO date.
    if (row <= 0 || plan.isEmpty() || !day.isValid())
        return;
    if (!m_context.prompt.question(
            QStringLiteral("跳过 %1 这笔定投吗？").arg(m_grid->text(row, gridColumn(HoldingsColumn::PurchaseDate)))))
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    LedgerBook book(*db);
    // The plan is named by the number in its column and the purchase by its plan day.
    if (!book.skipPlanPurchase(plan.toLongLong(), day)) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    db->close();
    reload();
}

void HoldingsWindow::removeSale()
{
    const int row = m_events->currentIndex().row() + 1;
    const QString sale = row > 0 ? m_events->text(row, gridColumn(EventColumn::Sale)) : QString();
    // Without a current row, or on a row with no sale id, the user is told and nothing is asked.
    if (sale.isEmpty()) {
        m_context.prompt.notice(QStringLiteral("选中的一行不是卖出记录。"));
        return;
    }
    if (!m_context.prompt.question(QStringLiteral("确实要删除这笔卖出记录吗?")))
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    LedgerBook book(*db);
    // The sale is deleted by its id; success ends in a reload so both grids drop it.
    if (!book.removeSale(sale.toLongLong())) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    db->close();
    reload();
}
