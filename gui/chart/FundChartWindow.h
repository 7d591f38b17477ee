#pragma once

#include "CategoryStanding.h"
#include "FundRef.h"
#include "HistoryFigures.h"
#include "NetValueHistory.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <array>

struct AppContext;
class Database;
class FundHistoryLoader;
class HoverChartView;
class QAbstractButton;
class QChart;
class QDateTimeAxis;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineSeries;
class QTableWidget;
class QVBoxLayout;
class QValueAxis;
class QuartileChart;

// "净值走势": the unit and accumulated value of the fund it is opened for over a chosen range,
// the risk and return figures of that range, and the fund's period rates against its category. It draws
// the stored history at once and a fresh one when the download brings it; a failed download is named in
// the window while the stored history stays drawn.
class FundChartWindow : public QWidget
{
    Q_OBJECT

public:
    FundChartWindow(AppContext& context, const FundRef& fund, QWidget* parent = nullptr);

    FundHistoryLoader* loader() const { return m_loader; }
    ChartRange range() const { return m_range; }
    void setRange(ChartRange range);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Gives the status line the height of a line of text before it has any.
    void prepareStatus();
    // The fund's name and the buttons of the ranges.
    QHBoxLayout* buildRangeRow(const QString& name);
    // The unit and accumulated values over a date axis.
    void buildValueChart();
    // The risk and return figures of the range.
    QFormLayout* buildFigures();
    // The category chart's name and the table of the period rates against the category.
    QVBoxLayout* buildStanding();
    void layOut(QHBoxLayout* rangeRow, QFormLayout* figures, QVBoxLayout* standing);
    void connectLoader();
    // Shows the category standing and the stored history, and has the loader fetch a fresh one if needed.
    void loadStored();
    void showHistory(const NetValueHistory& history);
    void showFailure(const QString& message);
    void showInRed(const QString& text);
    void drawRange();
    void plotPoints();
    void showFigures(const std::optional<HistoryFigures>& figures);
    void showStanding(Database& db);

    AppContext& m_context;
    QString m_code;
    NetValueHistory m_history;
    ChartRange m_range = ChartRange::OneYear;
    // The points of the drawn range. The chart lays out every point it is given at once, so a hidden window
    // keeps them until shown.
    QList<QPointF> m_unitPoints;
    QList<QPointF> m_accumulatedPoints;
    bool m_plotPending = false;
    FundHistoryLoader* m_loader;
    QLabel* m_status;
    std::array<QAbstractButton*, 6> m_rangeButtons{};
    QChart* m_valueChart;
    HoverChartView* m_valueView;
    QLineSeries* m_unitSeries;
    QLineSeries* m_accumulatedSeries;
    QDateTimeAxis* m_dateAxis;
    QValueAxis* m_valueAxis;
    QLabel* m_return;
    QLabel* m_annualised;
    QLabel* m_volatility;
    QLabel* m_drawdown;
    QLabel* m_sharpe;
    QuartileChart* m_quartileChart;
    QLabel* m_standingCaption;
    QTableWidget* m_standingTable;
};
