#pragma once

#include "ResultGrid.h"

#include <QWidget>

class FundMenu;
class QLabel;
class QMenu;
struct AppContext;

// "持仓收益": every purchase record valued at the fund summary's latest unit values, the funds bought
// several times summed, and the total; gains red, losses green. Opened from the purchased-funds window.
class HoldingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HoldingsWindow(AppContext& context, QWidget* parent = nullptr);

    // Values the purchases anew at today's date.
    void reload();

private:
    void colourGainsAndLosses();

    AppContext& m_context;
    GridSortState m_sortState;
    ResultGrid* m_grid;
    FundMenu* m_menu;
    QLabel* m_dataDate;
};

inline const QColor LossGreen(0, 128, 0);
