#pragma once

#include "ResultGrid.h"
#include "Rule4433.h"
#include "StaleDataCheck.h"

#include <QWidget>

#include <array>
#include <optional>

class Database;
class FundMenu;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QVBoxLayout;
struct AppContext;

// "四四三三筛选法": keeps the funds of the ticked categories that rank in the top 1/D of their category for
// every ticked period. The first run starts once the window has been shown.
class Screening4433Window : public QWidget
{
    Q_OBJECT

public:
    explicit Screening4433Window(AppContext& context, QWidget* parent = nullptr);

    // Command1: asks first when the data is stale, then screens every ticked category and shows what
    // they found together.
    void runScreening();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // The frame of the rule's choices: the periods with their fractions, the categories, the buttons.
    QFrame* buildChoiceFrame();
    QGridLayout* buildPeriods(const Rule4433::Choices& initial, QFrame* frame);
    QGridLayout* buildCategories(const Rule4433::Choices& initial, QFrame* frame);
    // Screen, help and backtest.
    QHBoxLayout* buildButtons(QFrame* frame);
    // The data date above the result grid.
    QVBoxLayout* buildResultSide();
    void load();
    // The data date of banben; nullopt after telling the user why it could not be read.
    std::optional<StaleDataCheck> readDataDate(Database& db) const;
    void openHelpPage();
    Rule4433::Choices choices() const;
    void showResult(const Rule4433::Result& result);

    AppContext& m_context;
    GridSortState m_sortState;
    std::array<QCheckBox*, Rule4433::PeriodCount> m_periodTicks{};
    std::array<QLineEdit*, Rule4433::PeriodCount> m_denominators{};
    std::array<QCheckBox*, Rule4433::CategoryCount> m_categoryTicks{};
    QLabel* m_dataDate = nullptr;
    ResultGrid* m_grid = nullptr;
    FundMenu* m_menu = nullptr;
    QTimer* m_firstRun = nullptr;
    bool m_shown = false;
};
