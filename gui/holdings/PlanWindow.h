#pragma once

#include "ResultGrid.h"

#include <QWidget>

struct AppContext;
class HistoryRefresh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "定投计划" (FormDingtou): the regular-investment plans, a window of its own. Lists every plan with the
// purchases it has made so far, adds a plan (fund, amount, every week / two weeks / month on a weekday or
// day of the month, start and optional end, fees), ends the selected plan today or deletes it with its
// skipped purchases. Each change has an open holdings window value the ledger again. The histories of the
// planned funds are fetched in the background, as the holdings window does, to count the purchases made.
class PlanWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PlanWindow(AppContext& context, QWidget* parent = nullptr);

    void reload();

private:
    void fillDays();
    void lookUpName();
    void addPlan();
    void endPlan();
    void removePlan();
    // The plan of the grid's current row; 0 when none is selected (and the user is told).
    qint64 selectedPlan();
    void changed();

    AppContext& m_context;
    ResultGrid* m_grid;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QLineEdit* m_amount;
    QComboBox* m_frequency;
    QComboBox* m_day;
    QDateEdit* m_start;
    QCheckBox* m_hasEnd;
    QDateEdit* m_end;
    QLineEdit* m_subscriptionFee;
    QLineEdit* m_redemptionFee;
    HistoryRefresh* m_refresh;
};

inline const QString PlansCaption = QStringLiteral("定投计划");
