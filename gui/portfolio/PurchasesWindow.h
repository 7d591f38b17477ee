#pragma once

#include "CalculatorTexts.h"
#include "ListWindow.h"
#include "ResultGrid.h"

#include <QDate>
#include <QWidget>

#include <optional>

struct AppContext;
class DropDownComboBox;
class FundMenu;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QMenu;

// The caption of the window that values every purchase, opened by name: it lives in a library built after
// this one.
inline const QString HoldingsCaption = QStringLiteral("持仓收益");

// "购买基金管理" (Form5): the purchase records above, the profit calculator below. A record copied into
// the calculator (context menu or double-click) can be recomputed and saved back over itself; any other
// save adds a purchase (after asking when the fund is not listed yet), so no save ever replaces the
// purchase of another fund. A purchase that a recorded sale relies on is neither deleted nor changed so
// that the sale sells more than is held (PurchaseChange); every change has an open holdings window value
// the purchases again. The purchase date starts at `today`.
class PurchasesWindow : public QWidget, public ListWindow
{
    Q_OBJECT

public:
    // `openedFor`: the fund the window is opened for, NoFund when it is opened from the main menu.
    PurchasesWindow(AppContext& context, const FundRef& openedFor, QDate today = QDate::currentDate(),
                    QWidget* parent = nullptr);

    // Re-reads the records; unless the window was opened from the main menu and no fund has been picked
    // or added since, copies the first listed record into the calculator.
    void reloadList();
    // A fund added to the purchases from elsewhere: the list is read again and its first record copied.
    void showAdded(const FundRef& fund) override;
    // The record the menu's commands act on: the row picked last, else the first listed record.
    qint64 selectedPurchaseId() const { return m_selectedPurchaseId; }

private:
    // The window's own entries of the grid's menu: copy into the calculator, delete, refresh, holdings.
    void addMenuEntries();
    void setUpGrid();
    // The calculator's boxes laid out as its formula.
    QGridLayout* buildFormula();
    // The record's code, name and date, with the calculate and save buttons.
    QHBoxLayout* buildRecordLine();
    void layOut(QGridLayout* formula, QHBoxLayout* record);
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
    FundMenu* m_menu;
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
    // The records as last read, with their stored values.
    QueryResult m_records;
    // The record the calculator was last filled from; nullopt while it holds typed figures.
    std::optional<qint64> m_filledFrom;
    qint64 m_selectedPurchaseId = 0;
    // Whether a reload copies the first record into the calculator: not while the window opened from the
    // menu has seen no fund picked or added.
    bool m_copiesFirstRecord;
};
