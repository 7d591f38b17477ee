#pragma once

#include "ResultGrid.h"

#include <QWidget>

class FundMenu;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
struct AppContext;

// "加权筛选法": ranks the funds of a category by the weighted score of a chosen formula, and lists the
// funds of the category that lack a figure for the longest weighted period. Loading it fills the formula
// list, preselects the remembered formula, shows the data date and screens once.
class WeightedScreeningWindow : public QWidget
{
    Q_OBJECT

public:
    explicit WeightedScreeningWindow(AppContext& context, QWidget* parent = nullptr);

    // Command2: asks first when the data is stale, remembers the formula, ranks and lists.
    void runScreening();
    // "回测…": the backtest of the chosen formula, category and count.
    void openBacktestOfFormula();

private:
    void buildControls();
    void load();
    void copyPressedRow(int gridRow);

    AppContext& m_context;
    GridSortState m_sortState;
    QComboBox* m_category = nullptr;
    QComboBox* m_formula = nullptr;
    QComboBox* m_count = nullptr;
    QLabel* m_dataDate = nullptr;
    QLabel* m_period = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    ResultGrid* m_ranking = nullptr;
    ResultGrid* m_shortHistory = nullptr;
    FundMenu* m_menu = nullptr;
};
