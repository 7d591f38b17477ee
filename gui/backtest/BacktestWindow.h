#pragma once

#include "Backtest.h"
#include "BacktestRun.h"
#include "ResultGrid.h"
#include "SettingVariation.h"

#include <QWidget>

#include <optional>

class FundMenu;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
struct AppContext;

// "筛选回测": what the screen in front of the user would have picked at a past date, or at every date of a
// series, and how the picks did over the holding period against their categories. The ranges it needs are
// fetched from the ranking service and kept; a run over kept ranges needs no network. Its "设置比较" tab runs
// many settings of the screen over training dates and ranks them against unseen test dates; its "跟随" tab
// follows the screen's picks with money, fees and a benchmark fund. Opened by "回测…" of
// the two screening windows with their settings, or from the screening menu, where it offers the 4433
// rule's initial settings and the weighted screening with the remembered formula.
class BacktestWindow : public QWidget
{
    Q_OBJECT

public:
    // rule: the screen of the window it was opened from; nullopt from the menu.
    BacktestWindow(AppContext& context, std::optional<BacktestRule> rule, QWidget* parent = nullptr);

    // Starts the backtest with the window's inputs; the result is shown when it arrives.
    void startBacktest();
    // The comparison of the settings the "设置比较" tab varies, over its training and test dates.
    void startComparison();
    // The screen followed over the series dates with the "跟随" tab's fees and benchmark.
    void startFollow();
    void cancelBacktest();
    bool isRunning() const { return m_run->isRunning(); }

private:
    void buildControls(bool ruleChosenByUser);
    // The day of the newest figures, which the dates offered count back from; today without a database.
    QDate latestDataDay() const;
    // The rule's choice (when the menu opened the window), its text and the note on past figures.
    void buildRuleInputs(bool ruleChosenByUser);
    // One date or a series of dates with their spacing.
    void buildDateInputs(const QDate& latest);
    // The holding period and the weighted rule's count of picks.
    void buildPickInputs();
    // Start, cancel and the progress bar.
    void buildRunControls();
    // The inputs above the tabs of the results, the comparison's dates counting back from `latest`.
    void layOutControls(const QDate& latest);
    // The summary line, the grids of one date and of a series, and the series' charts.
    void buildResults();
    // The "设置比较" tab: what varies, the training and test dates, the ranking, the scatter and the verdict.
    QWidget* buildComparisonPage(const QDate& latest);
    // A row per key the rule may vary, the rule's example filled in; the edits go to `edits`.
    QWidget* buildVaryRows(BacktestRule::Kind kind, QList<QLineEdit*>& edits, QWidget* parent);
    // The rows of the current rule's keys with what the user wrote in them.
    QList<SettingVariation::Row> varyRows() const;
    // How many settings the rows give, or why they give none.
    void showVaryCount();
    // The "跟随" tab: the fees, the benchmark, the figures and the path.
    QWidget* buildFollowPage();
    // The data dates a run plans with; nullopt (the reason told) when they cannot be read.
    std::optional<DataDates> dataDates();
    void loadMenuRules();
    BacktestRule currentRule() const;
    void ruleChanged();
    void modeChanged();
    void finished(const BacktestResult& result);
    void showOneDate(const DateOutcome& outcome);
    void showSeries(const BacktestResult& result);
    void showComparison(const Comparison& comparison);
    void showFollow(const FollowResult& result);
    void setRunning(bool running);

    AppContext& m_context;
    QList<BacktestRule> m_rules;
    // The rule of the run under way or last run, whose columns its result fills.
    BacktestRule m_runRule;
    BacktestRun* m_run;
    bool m_series = false;
    GridSortState m_sortState;

    QComboBox* m_ruleChoice;
    QLabel* m_ruleText;
    QLabel* m_pastFigures;
    QRadioButton* m_oneDate;
    QRadioButton* m_seriesDates;
    QDateEdit* m_date;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_spacing;
    QComboBox* m_hold;
    QSpinBox* m_top;
    QPushButton* m_start;
    QPushButton* m_cancel;
    QProgressBar* m_progress;
    QLabel* m_summary;
    QStackedWidget* m_results;
    ResultGrid* m_picks;
    ResultGrid* m_dates;
    FundMenu* m_menu;
    QChart* m_excessChart;
    QChart* m_growthChart;
    QTabWidget* m_modes;

    // Each rule's rows of what varies, in the order of SettingVariation::keysOf, on the page of the rule.
    QStackedWidget* m_varyPages;
    QList<QLineEdit*> m_varyPeriods;
    QList<QLineEdit*> m_varyWeights;
    QLabel* m_varyCount;
    QDateEdit* m_trainFrom;
    QDateEdit* m_trainTo;
    QDateEdit* m_testFrom;
    QDateEdit* m_testTo;
    QPushButton* m_compare;
    QLabel* m_comparisonSummary;
    ResultGrid* m_settings;
    QChart* m_scatterChart;

    QDoubleSpinBox* m_purchaseFee;
    QDoubleSpinBox* m_redemptionFee;
    QLineEdit* m_benchmark;
    QPushButton* m_follow;
    QLabel* m_followSummary;
    QChart* m_pathChart;
};

// Opens a fresh "筛选回测" for the screen of the window the user pressed "回测…" in.
void openBacktest(AppContext& context, const BacktestRule& rule);

// The caption of the screening windows' button that opens it.
inline const QString BacktestButtonCaption = QStringLiteral("回测…");
