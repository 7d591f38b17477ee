#pragma once

#include "FundRef.h"

#include <QDialog>
#include <QHash>

struct AppContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// "卖出" (FormMaichu): records the sale of a held fund, a window of its own: the fund, the day, the shares
// (or "全部") and the redemption fee. The sale is checked against the ledger before it is stored: a sale
// before the first purchase, of more shares than held, or on a day with no unit value then or later is
// refused with a message and nothing is stored. Has the holdings window show it, and deletes itself when
// closed.
class SaleDialog : public QDialog
{
    Q_OBJECT

public:
    // `fund` is chosen first when it is held.
    SaleDialog(AppContext& context, const FundRef& fund, QWidget* parent = nullptr);

private:
    void fillFunds(const FundRef& fund);
    void showHeldShares();
    void save();

    AppContext& m_context;
    QComboBox* m_fund;
    QDateEdit* m_date;
    QLineEdit* m_shares;
    QCheckBox* m_all;
    QLineEdit* m_fee;
    QLabel* m_held;
    // Shares held today by fund, to help the user say how many to sell.
    QHash<QString, double> m_heldShares;
};
