#pragma once

#include "CalculatorTexts.h"
#include "ResultGrid.h"

#include <QWidget>

struct AppContext;
class DropDownComboBox;
class QLineEdit;
class QMenu;

// The window that values every purchase ("持仓收益"), opened by name: it lives in a library built after this one.
inline const QString HoldingsFormName = QStringLiteral("FormHoldings");
inline const QString HoldingsCaption = QStringLiteral("持仓收益");

// "购买基金管理" (Form5): the purchase records above, the profit calculator below. A record copied into
// the calculator (context menu or double-click) can be recomputed and saved back; saving a code that is not
// listed adds a record after asking.
class PurchasesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PurchasesWindow(AppContext& context, QWidget* parent = nullptr);

    // Re-reads the records; unless the window was opened from the main menu, copies the first listed
    // record into the calculator.
    void reloadList();

private:
    CalculatorTexts calculatorTexts() const;
    void showInCalculator(const CalculatorTexts& texts);
    void copySelectedIntoCalculator();
    void pickDoubleClickedRow(int gridRow);
    void calculate();
    void save();
    void removeSelected();
    void lookUpName();
    void fillDayList();
    void clampDay();

    AppContext& m_context;
    GridSortState m_sortState;
    ResultGrid* m_grid;
    QMenu* m_menu;
    QLineEdit* m_amount;
    QLineEdit* m_subscriptionFee;
    QLineEdit* m_buyValue;
    QLineEdit* m_sellValue;
    QLineEdit* m_redemptionFee;
    QLineEdit* m_amountAgain;
    QLineEdit* m_profit;
    QLineEdit* m_code;
    QLineEdit* m_name;
    DropDownComboBox* m_year;
    DropDownComboBox* m_month;
    DropDownComboBox* m_day;
};
