#pragma once

#include "ListWindow.h"
#include "ResultGrid.h"

#include <QWidget>

struct AppContext;
class FundMenu;
class QMenu;

// "自选基金" (Form2): every watched fund with its current figures. The context menu on a row changes the
// attention level, removes the fund, shows its profile, adds it to the purchased funds or refreshes.
class WatchListWindow : public QWidget, public ListWindow
{
    Q_OBJECT

public:
    explicit WatchListWindow(AppContext& context, QWidget* parent = nullptr);

    // Re-reads the watch list and refills the grid.
    void setGridData();
    void showAdded(const FundRef&) override { setGridData(); }

private:
    void changeAttentionLevel();
    void removePickedFund();
    void refresh();

    AppContext& m_context;
    GridSortState m_sortState;
    ResultGrid* m_grid;
    FundMenu* m_menu;
};
