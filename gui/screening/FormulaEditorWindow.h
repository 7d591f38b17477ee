#pragma once

#include "FormulaWeights.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
struct AppContext;

// "加权筛选法--编辑筛选公式": shows, saves and deletes the named formulas of the weighted screening.
// Loading it fills the formula list and shows the remembered formula.
class FormulaEditorWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FormulaEditorWindow(AppContext& context, QWidget* parent = nullptr);

private:
    struct PeriodRow {
        QCheckBox* tick = nullptr;
        QLineEdit* weight = nullptr;
        double FormulaWeights::*stored = nullptr;
    };

    void buildControls();
    void load();
    void showFormula();
    void saveFormula();
    void deleteFormula();
    FormulaWeights weightsFromBoxes() const;

    AppContext& m_context;
    std::array<PeriodRow, 7> m_periods;
    QLineEdit* m_sharpe = nullptr;
    QLineEdit* m_risk = nullptr;
    QComboBox* m_formula = nullptr;
};
