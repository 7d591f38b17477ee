#include "FundChartWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FundHistoryLoader.h"
#include "HoverChartView.h"
#include "Look.h"
#include "ProgramDatabase.h"
#include "QuartileChart.h"
#include "ValueText.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

struct RangeDesign {
    ChartRange range;
    const char* objectName;
    const char16_t* caption;
};

const std::array<RangeDesign, 6> RangeDesigns{{
    {ChartRange::OneMonth, "range1m", u"1月"},
    {ChartRange::ThreeMonths, "range3m", u"3月"},
    {ChartRange::SixMonths, "range6m", u"6月"},
    {ChartRange::OneYear, "range1y", u"1年"},
    {ChartRange::ThreeYears, "range3y", u"3年"},
    {ChartRange::All, "rangeAll", u"全部"},
}};

const QString NoFigureText = QStringLiteral("—");

constexpr qint64 MillisecondsPerDay = 24LL * 60 * 60 * 1000;
constexpr qint64 UnixEpochJulianDay = 2440588;

// Local noon of the day, which the axis shows as that day. The offset from UTC is taken once per drawing
// rather than looked up for every point (a lookup reads the time-zone files); a daylight-saving hour more
// or less still leaves noon on the same day.
qreal chartMoment(const QDate& date, qint64 localOffsetMs)
{
    return qreal((date.toJulianDay() - UnixEpochJulianDay) * MillisecondsPerDay + MillisecondsPerDay / 2 -
                 localOffsetMs);
}

QString percent(double fraction)
{
    return percentText(fraction * 100.0);
}

QString percent(const std::optional<double>& fraction)
{
    return fraction ? percent(*fraction) : NoFigureText;
}

QString rate(const std::optional<double>& percentage)
{
    return percentage ? QStringLiteral("%1%").arg(*percentage, 0, 'f', 2) : NoFigureText;
}

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QLabel* namedLabel(const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(NoFigureText, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A read-only table that shows every row and column without scrolling.
QTableWidget* standingTable(QWidget* parent)
{
    static const QStringList headers{QStringLiteral("期间"),   QStringLiteral("本基金"),   QStringLiteral("下四分位"),
                                     QStringLiteral("中位数"), QStringLiteral("上四分位"), QStringLiteral("同类排名"),
                                     QStringLiteral("4433")};
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QStringLiteral("standingTable"));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The period is a column of its own: the row header's width is only known once the table is shown,
    // too late for the window's first layout.
    table->verticalHeader()->hide();
    table->hide();
    return table;
}

QChart* emptyChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

} // namespace

FundChartWindow::FundChartWindow(AppContext& context, const FundRef& fund, QWidget* parent)
    : QWidget(parent), m_context(context), m_code(fund.code.trimmed()),
      m_loader(new FundHistoryLoader(context.settings, this)), m_status(new QLabel(this)),
      m_valueChart(emptyChart(QStringLiteral("净值走势"))), m_unitSeries(new QLineSeries),
      m_accumulatedSeries(new QLineSeries), m_dateAxis(new QDateTimeAxis), m_valueAxis(new QValueAxis),
      m_return(namedLabel("returnValue", this)), m_annualised(namedLabel("annualisedValue", this)),
      m_volatility(namedLabel("volatilityValue", this)), m_drawdown(namedLabel("drawdownValue", this)),
      m_sharpe(namedLabel("sharpeValue", this)),
      m_quartileChart(new QuartileChart(QStringLiteral("阶段涨幅与同类四分位"), this)),
      m_standingCaption(namedLabel("standingCaption", this)), m_standingTable(standingTable(this))
{
    setObjectName(FormName::FundChart);
    const QString name = fund.name.trimmed();
    setWindowTitle(QStringLiteral("净值走势 - %1 %2").arg(m_code, name).trimmed());
    applyWindowBackColor(this);
    prepareStatus();
    QHBoxLayout* rangeRow = buildRangeRow(name);
    buildValueChart();
    QFormLayout* figures = buildFigures();
    QVBoxLayout* standing = buildStanding();
    layOut(rangeRow, figures, standing);
    connectLoader();
    setRange(m_range);
    loadStored();
}

void FundChartWindow::prepareStatus()
{
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    // A line of Chinese text from the start (its face may be taller than the window's own), so that the
    // first message does not move the charts.
    m_status->setText(QStringLiteral("净值"));
    m_status->setMinimumHeight(m_status->sizeHint().height());
    m_status->clear();
}

QHBoxLayout* FundChartWindow::buildRangeRow(const QString& name)
{
    auto* fundLabel = new QLabel(QStringLiteral("%1  %2").arg(m_code, name), this);
    fundLabel->setObjectName(QStringLiteral("fundLabel"));
    setLabelColor(fundLabel, LabelOrange);
    auto* ranges = new QButtonGroup(this);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(fundLabel);
    rangeRow->addStretch();
    for (size_t i = 0; i < RangeDesigns.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf16(RangeDesigns[i].caption), this);
        button->setObjectName(QString::fromLatin1(RangeDesigns[i].objectName));
        button->setCheckable(true);
        ranges->addButton(button);
        rangeRow->addWidget(button);
        m_rangeButtons[i] = button;
        const ChartRange range = RangeDesigns[i].range;
        connect(button, &QPushButton::clicked, this, [this, range] { setRange(range); });
    }
    return rangeRow;
}

void FundChartWindow::buildValueChart()
{
    m_unitSeries->setName(QStringLiteral("单位净值"));
    m_accumulatedSeries->setName(QStringLiteral("累计净值"));
    m_valueChart->addSeries(m_unitSeries);
    m_valueChart->addSeries(m_accumulatedSeries);
    // Hairlines: years of daily values are denser than the pixels, where a wider pen blurs them into a
    // band, and a hairline is drawn several times faster.
    for (QLineSeries* series : {m_unitSeries, m_accumulatedSeries}) {
        QPen pen = series->pen();
        pen.setWidth(1);
        pen.setCosmetic(true);
        series->setPen(pen);
    }
    m_dateAxis->setFormat(QStringLiteral("yyyy-MM-dd"));
    m_dateAxis->setTickCount(7);
    // Unit values are published with four decimals.
    m_valueAxis->setLabelFormat(QStringLiteral("%.4f"));
    m_valueChart->addAxis(m_dateAxis, Qt::AlignBottom);
    m_valueChart->addAxis(m_valueAxis, Qt::AlignLeft);
    for (QLineSeries* series : {m_unitSeries, m_accumulatedSeries}) {
        series->attachAxis(m_dateAxis);
        series->attachAxis(m_valueAxis);
    }
    m_valueView = new HoverChartView(m_valueChart, this);
    m_valueView->setObjectName(QStringLiteral("valueChart"));
}

QFormLayout* FundChartWindow::buildFigures()
{
    // Room for the longest figure from the start, so that the chart keeps its width when a history
    // arrives or another range shows figures of another length.
    const int longestFigure =
        m_return->fontMetrics().horizontalAdvance(QStringLiteral("-100.00%（2000-01-01 至 2000-01-01）"));
    for (QLabel* label : {m_return, m_drawdown})
        label->setMinimumWidth(longestFigure);
    auto* figures = new QFormLayout;
    figures->addRow(QStringLiteral("区间收益："), m_return);
    figures->addRow(QStringLiteral("年化收益："), m_annualised);
    figures->addRow(QStringLiteral("年化波动率："), m_volatility);
    figures->addRow(QStringLiteral("最大回撤："), m_drawdown);
    figures->addRow(QStringLiteral("夏普比率："), m_sharpe);
    auto* riskFree = new QLabel(
        QStringLiteral("夏普比率按年无风险利率 %1% 计算").arg(m_context.settings.riskFreeRatePercent, 0, 'f', 2), this);
    setLabelColor(riskFree, LabelBrown);
    figures->addRow(riskFree);
    return figures;
}

QVBoxLayout* FundChartWindow::buildStanding()
{
    m_quartileChart->setObjectName(QStringLiteral("categoryChart"));
    m_standingCaption->setWordWrap(true);
    QFont captionFont = m_standingCaption->font();
    captionFont.setBold(true);
    m_standingCaption->setFont(captionFont);
    auto* standing = new QVBoxLayout;
    standing->addWidget(m_standingCaption);
    standing->addWidget(m_standingTable);
    standing->addStretch();
    return standing;
}

void FundChartWindow::layOut(QHBoxLayout* rangeRow, QFormLayout* figures, QVBoxLayout* standing)
{
    auto* layout = new QGridLayout(this);
    layout->addLayout(rangeRow, 0, 0, 1, 2);
    layout->addWidget(m_status, 1, 0, 1, 2);
    layout->addWidget(m_valueView, 2, 0);
    layout->addLayout(figures, 2, 1);
    layout->addWidget(m_quartileChart, 3, 0);
    layout->addLayout(standing, 3, 1);
    layout->setRowStretch(2, 3);
    layout->setRowStretch(3, 2);
    layout->setColumnStretch(0, 1);
}

void FundChartWindow::connectLoader()
{
    connect(m_loader, &FundHistoryLoader::stored, this, [this](const NetValueHistory& history) {
        if (!history.isEmpty())
            showHistory(history);
    });
    connect(m_loader, &FundHistoryLoader::fetching, this,
            [this] { m_status->setText(QStringLiteral("正在下载基金 %1 的净值数据……").arg(m_code)); });
    connect(m_loader, &FundHistoryLoader::fetched, this, [this](const NetValueHistory& history) {
        showHistory(history);
        m_status->setText(QStringLiteral("净值数据已更新，截至 %1。").arg(day(history.constLast().date)));
    });
    connect(m_loader, &FundHistoryLoader::failed, this, &FundChartWindow::showFailure);
    connect(m_loader, &FundHistoryLoader::notSaved, this, [this](const QString& message) {
        showInRed(message + QStringLiteral("  图中是刚下载的净值，下次打开时会重新下载。"));
    });
}

void FundChartWindow::loadStored()
{
    // One connection serves the category standing and the stored history.
    Database db;
    QString error;
    if (openProgramDatabase(db, m_context.settings, &error)) {
        showStanding(db);
        m_loader->load(m_code, db);
    } else {
        showFailure(error);
    }
}

void FundChartWindow::setRange(ChartRange range)
{
    m_range = range;
    for (size_t i = 0; i < RangeDesigns.size(); ++i)
        m_rangeButtons[i]->setChecked(RangeDesigns[i].range == range);
    drawRange();
}

void FundChartWindow::showHistory(const NetValueHistory& history)
{
    m_history = history;
    if (m_status->text().isEmpty() && !history.isEmpty())
        m_status->setText(QStringLiteral("净值数据截至 %1。").arg(day(history.constLast().date)));
    drawRange();
}

void FundChartWindow::showFailure(const QString& message)
{
    showInRed(m_history.isEmpty() ? message : message + QStringLiteral("  图中是以前保存的净值。"));
}

void FundChartWindow::showInRed(const QString& text)
{
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, QColor(Qt::red));
    m_status->setPalette(palette);
    m_status->setText(text);
}

void FundChartWindow::drawRange()
{
    m_valueView->clearHover();
    const qsizetype first = rangeStart(m_history, m_range);
    showFigures(computeFigures(m_history, first, m_context.settings.riskFreeRatePercent));

    m_unitPoints.clear();
    m_accumulatedPoints.clear();
    double low = 0.0;
    double high = 0.0;
    const qint64 localOffsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    if (first >= 0) {
        m_unitPoints.reserve(m_history.size() - first);
        m_accumulatedPoints.reserve(m_history.size() - first);
        low = high = m_history.at(first).unitValue;
        for (qsizetype i = first; i < m_history.size(); ++i) {
            const NetValuePoint& point = m_history.at(i);
            const qreal x = chartMoment(point.date, localOffsetMs);
            m_unitPoints.append(QPointF(x, point.unitValue));
            low = std::min(low, point.unitValue);
            high = std::max(high, point.unitValue);
            if (point.accumulatedValue) {
                m_accumulatedPoints.append(QPointF(x, *point.accumulatedValue));
                low = std::min(low, *point.accumulatedValue);
                high = std::max(high, *point.accumulatedValue);
            }
        }
    }
    // A series lays out all its points again on every change of an axis range, so the axes change while
    // the series are empty and the points come last.
    m_unitSeries->clear();
    m_accumulatedSeries->clear();
    // Without a history the axes would name the year 1970.
    m_dateAxis->setVisible(!m_unitPoints.isEmpty());
    m_valueAxis->setVisible(!m_unitPoints.isEmpty());
    if (!m_unitPoints.isEmpty()) {
        const QDate from = m_history.at(first).date;
        const QDate to = m_history.constLast().date;
        m_dateAxis->setRange(QDateTime(from, QTime(0, 0)), QDateTime(to == from ? to.addDays(1) : to, QTime(23, 59)));
        const double margin = std::max((high - low) * 0.05, 0.001);
        m_valueAxis->setRange(low - margin, high + margin);
        // Ticks on round values (1.05, 1.10…), which a reader compares at a glance.
        m_valueAxis->applyNiceNumbers();
    }
    // A hidden window gets the points when it is shown: its first layout then already holds these axes,
    // and the points are laid out once.
    m_plotPending = !isVisible();
    if (!m_plotPending)
        plotPoints();
}

void FundChartWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_plotPending) {
        m_plotPending = false;
        plotPoints();
    }
}

void FundChartWindow::plotPoints()
{
    // New axis labels change the plot area; laid out now, before the points come, the series are laid
    // out once, in their final place.
    m_valueChart->layout()->activate();
    m_unitSeries->replace(m_unitPoints);
    m_accumulatedSeries->replace(m_accumulatedPoints);
}

void FundChartWindow::showFigures(const std::optional<HistoryFigures>& figures)
{
    if (!figures) {
        for (QLabel* label : {m_return, m_annualised, m_volatility, m_drawdown, m_sharpe})
            label->setText(NoFigureText);
        return;
    }
    m_return->setText(
        QStringLiteral("%1（%2 至 %3）").arg(percent(figures->totalReturn), day(figures->from), day(figures->to)));
    m_annualised->setText(percent(figures->annualisedReturn));
    m_volatility->setText(percent(figures->annualisedVolatility));
    m_drawdown->setText(
        figures->maximumDrawdown > 0.0
            ? QStringLiteral("%1（%2 至 %3）")
                  .arg(percent(-figures->maximumDrawdown), day(figures->drawdownPeak), day(figures->drawdownTrough))
            : percent(0.0));
    m_sharpe->setText(figures->sharpeRatio ? QString::number(*figures->sharpeRatio, 'f', 2) : NoFigureText);
}

void FundChartWindow::showStanding(Database& db)
{
    QString error;
    const auto standing = categoryStanding(db, m_code, &error);
    if (!standing) {
        m_standingCaption->setText(error);
        return;
    }
    m_standingCaption->setText(QStringLiteral("%1 中的位置").arg(standing->categoryName));
    m_quartileChart->setStanding(*standing);
    m_standingTable->setRowCount(int(standing->periods.size()));
    m_standingTable->show();
    for (qsizetype p = 0; p < standing->periods.size(); ++p) {
        const PeriodStanding& period = standing->periods.at(p);
        const QString place =
            period.rank > 0 ? QStringLiteral("%1/%2").arg(period.rank).arg(period.candidates) : NoFigureText;
        const QString rule = !period.inRule ? NoFigureText
                                            : QStringLiteral("前1/%1 %2")
                                                  .arg(period.denominator,
                                                       period.passesRule ? QStringLiteral("✓") : QStringLiteral("✗"));
        const QStringList cells{period.caption,
                                rate(period.fundRate),
                                rate(period.lowerQuartile),
                                rate(period.median),
                                rate(period.upperQuartile),
                                place,
                                rule};
        for (int column = 0; column < cells.size(); ++column)
            m_standingTable->setItem(int(p), column, new QTableWidgetItem(cells.at(column)));
    }
    // Sized to the contents only now that they are all in (a table resizing to its contents measures every
    // cell again at each change), and at once: sized later, it would move the charts after they are drawn.
    // Every row is one line of the same font, so one row's height is every row's.
    m_standingTable->resizeColumnsToContents();
    m_standingTable->resizeRowToContents(0);
    m_standingTable->verticalHeader()->setDefaultSectionSize(m_standingTable->rowHeight(0));
}
