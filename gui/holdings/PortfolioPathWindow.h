#pragma once

#include "LedgerRecords.h"
#include "PortfolioPath.h"

#include <QHash>
#include <QWidget>

#include <array>

struct AppContext;
class Database;
class HistoryRefresh;
class HoverChartView;
class QAbstractButton;
class QChart;
class QDateTimeAxis;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPieSeries;
class QTableWidget;
class QValueAxis;

// "持仓走势": the portfolio's time-weighted return day by day against a benchmark fund, the figures of a
// chosen range, the yearly table and today's allocation by category and by fund. The held funds' and the
// benchmark's histories are brought up to date in the background as "持仓收益" does, and the path is drawn
// again when they are in. The benchmark typed in is remembered for the next opening and for the command.
class PortfolioPathWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PortfolioPathWindow(AppContext& context, QWidget* parent = nullptr);

    // Reads the ledger and the benchmark anew and draws the path.
    void reload();
    PathRange range() const { return m_range; }
    void setRange(PathRange range);
    bool isFetchingHistories() const;

private:
    QWidget* buildTopRow();
    void buildPathChart();
    QWidget* buildFigures();
    void layOut(QWidget* topRow, QWidget* figures);
    void applyBenchmark();
    // Starts fetching the stale histories of the held funds and the benchmark.
    void refreshHistories(Database& db, const LedgerRecords& records);
    void drawRange();
    void showFigures(const std::optional<PathFigures>& figures);
    void showAllocation();

    AppContext& m_context;
    HistoryRefresh* m_refresh;
    QString m_benchmark;
    PortfolioPath m_path;
    Allocation m_allocation;
    PathRange m_range = PathRange::All;
    QLabel* m_status;
    QLineEdit* m_benchmarkCode;
    std::array<QAbstractButton*, 7> m_rangeButtons{};
    QChart* m_pathChart;
    HoverChartView* m_pathView;
    QLineSeries* m_growthSeries;
    QLineSeries* m_benchmarkSeries;
    QDateTimeAxis* m_dateAxis;
    QValueAxis* m_percentAxis;
    QHash<QString, QLabel*> m_figures;
    QTableWidget* m_yearTable;
    QPieSeries* m_categoryPie;
    QPieSeries* m_fundPie;
};
