#pragma once

#include "HoldingsTable.h"
#include "LedgerRecords.h"
#include "ListWindow.h"
#include "ResultGrid.h"

#include <QSet>
#include <QWidget>

class FundMenu;
class HistoryRefresh;
class QAction;
class QLabel;
struct AppContext;
struct HoldingsView;

// "持仓收益": every lot (the purchases and the regular-investment plans' purchases) followed through its
// fund's sales, payouts and splits and valued at the fund's own latest unit value, the funds bought several
// times summed (小计), the total (合计), and the sales, payouts and splits below ("交易记录"); gains red,
// losses green. The columns a holder rarely reads start hidden; the header's context menu shows or hides
// any column. The held funds' histories are brought up to date in the background, as the chart window
// does, and the view is valued again when that is done. Opened from the purchased-funds window; every
// window that changes purchases, sales or plans has it show the change (WindowHost::reloadForm).
class HoldingsWindow : public QWidget, public ListWindow
{
    Q_OBJECT

public:
    explicit HoldingsWindow(AppContext& context, QWidget* parent = nullptr);

    // Values the ledger anew at today's date.
    void reload();
    // Whether the held funds' histories are still being fetched.
    bool isFetchingHistories() const;
    void showAdded(const FundRef& fund) override;

private:
    // The grids' formats, names and the header's column menu.
    void setUpGrids();
    // The fund menu of both grids, with the window's own entries, and the sale entry of the transactions.
    void setUpMenus();
    void layOut();
    void fill(const HoldingsView& view);
    void colourGainsAndLosses(ResultGrid* grid, const QList<int>& columns);
    void historiesRefreshed(bool stored);
    void openSale();
    void openPlans();
    void setReinvested(bool reinvested);
    void skipPlanPurchase();
    void removeSale();
    // Fits the fund entries of the menu to the row just picked.
    void rowPicked(const FundRef& fund);
    // The header's menu: every column of the view, ticked when shown.
    void showColumnMenu(const QPoint& position);
    void showColumn(int column, bool show);

    AppContext& m_context;
    GridSortState m_sortState;
    ResultGrid* m_grid;
    ResultGrid* m_events;
    FundMenu* m_menu;
    QLabel* m_dataDate;
    QLabel* m_fetchState;
    HistoryRefresh* m_refresh;
    QAction* m_reinvest;
    QAction* m_skip;
    QAction* m_removeSale;
    // The columns of the view the user does not see: at first the rarely read ones.
    QSet<int> m_hiddenColumns;
    QSet<QString> m_reinvested;
};

inline const QColor LossGreen(0, 128, 0);
