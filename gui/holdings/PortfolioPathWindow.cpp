/*
 * Draws the time-weighted growth of the held funds, optionally beside a benchmark fund, with the
 * range's figures, a table of returns by year and two allocation pies. reload reads the ledger,
 * the held funds' categories and the benchmark's history, and starts a background fetch of stale
 * histories. It then computes m_path and m_allocation, and the end of the fetch calls reload
 * again. Both setRange and reload end in drawRange, which takes the figures for m_range from
 * m_path and rebases both lines to the range's start. The benchmark code is stored in settings by
 * applyBenchmark and read back when the window is built.
 */
#include "PortfolioPathWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FundHistoryLoader.h"
#include "FundHistoryStore.h"
#include "HistoryRefresh.h"
#include "HoverChartView.h"
#include "LedgerReader.h"
#include "Look.h"
#include "PathBenchmark.h"
#include "ValueText.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>

namespace {

// One range button: the range it selects, its object name and its caption.
struct RangeDesign {
    PathRange range;
    const char* objectName;
    const char16_t* caption;
};

// The chart window's ranges and the current year.
const std::array<RangeDesign, 7> RangeDesigns{{
    {PathRange::OneMonth, "range1m", u"1月"},
    {PathRange::ThreeMonths, "range3m", u"3月"},
    {PathRange::SixMonths, "range6m", u"6月"},
    {PathRange::OneYear, "range1y", u"1年"},
    {PathRange::ThreeYears, "range3y", u"3年"},
    {PathRange::ThisYear, "rangeYtd", u"今年"},
    {PathRange::All, "rangeAll", u"全部"},
}};

// The figures beside the chart: object name and caption, in their order.
const std::array<std::pair<const char*, const char16_t*>, 9> FigureDesigns{{
    {"returnValue", u"时间加权收益："},
    {"annualisedValue", u"年化收益："},
    {"xirrValue", u"资金年化收益（XIRR）："},
    {"profitValue", u"区间收益（元）："},
    {"drawdownValue", u"最大回撤："},
    {"volatilityValue", u"年化波动率："},
    {"bestMonthValue", u"最好月份："},
    {"worstMonthValue", u"最差月份："},
    {"benchmarkValue", u"基准收益："},
}};

// Shown for every figure that has no value, including all of them when the range has no figures.
const QString NoFigureText = QStringLiteral("—");

// Takes a fraction, so 0.0523 is passed to percentText as 5.23.
QString percent(double fraction)
{
    return percentText(fraction * 100.0);
}

QString percent(const std::optional<double>& fraction)
{
    // A missing fraction shows the dash.
    return fraction ? percent(*fraction) : NoFigureText;
}

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Gives the month's return followed by its year and month, for example percent(0.031) then
// "（2023年5月）". No month gives the dash.
QString monthText(const std::optional<PeriodReturn>& month)
{
    return month ? QStringLiteral("%1（%2年%3月）").arg(percent(month->growthReturn)).arg(month->year).arg(month->month)
                 : NoFigureText;
}

// Noon of the day, which the date axis shows as that day.
qreal chartMoment(const QDate& date)
{
    // Milliseconds since the epoch at local noon, the unit QDateTimeAxis plots.
    return qreal(QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch());
}

QTableWidget* yearTable(QWidget* parent)
{
    const QStringList headers{QStringLiteral("年份"), QStringLiteral("收益率"), QStringLiteral("收益（元）"),
                              QStringLiteral("基准收益率")};
    // No rows yet; showFigures sets them each time the range is drawn.
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QStringLiteral("yearTable"));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return table;
}

// A pie of shares in a chart view of its own, titled.
QChartView* pieView(const QString& title, QPieSeries* series, const char* objectName, QWidget* parent)
{
    // The chart has no parent here; the view built below takes it.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->addSeries(series);
    // Below the pie: beside it, a name with its share is cut short in a window of ordinary width.
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(180);
    return view;
}

void fillPie(QPieSeries* series, const QList<AllocationShare>& shares)
{
    series->clear();
    // Each slice is sized by market value and labelled with its name and share.
    for (const AllocationShare& share : shares)
        series->append(QStringLiteral("%1 %2").arg(share.label, percent(share.fraction)), share.marketValue);
}

} // namespace

// m_benchmark is read from settings in the initialiser list, before buildTopRow puts it in the
// text box. The chart, series and axes are built without parents and handed to the chart.
PortfolioPathWindow::PortfolioPathWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_refresh(new HistoryRefresh(context.settings, this)),
      m_benchmark(rememberedBenchmark(context.settings)), m_status(new QLabel(this)),
      m_benchmarkCode(new QLineEdit(this)), m_pathChart(new QChart), m_growthSeries(new QLineSeries),
      m_benchmarkSeries(new QLineSeries), m_dateAxis(new QDateTimeAxis), m_percentAxis(new QValueAxis),
      m_yearTable(yearTable(this)), m_categoryPie(new QPieSeries), m_fundPie(new QPieSeries)
{
    setObjectName(FormName::PortfolioPath);
    setWindowTitle(QStringLiteral("持仓走势"));
    applyWindowBackColor(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    QWidget* topRow = buildTopRow();
    // Builds m_pathView, which layOut places, so it has to run before layOut.
    buildPathChart();
    QWidget* figures = buildFigures();
    layOut(topRow, figures);
    // Drawn again when the fetching is done, also to say which history could not be had.
    connect(m_refresh, &HistoryRefresh::finished, this, &PortfolioPathWindow::reload);
    // Ticks the initial range's button; reload then computes the path and draws it.
    setRange(m_range);
    reload();
}

QWidget* PortfolioPathWindow::buildTopRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("基准基金代码："), row);
    setLabelColor(caption, LabelOrange);
    m_benchmarkCode->setObjectName(QStringLiteral("benchmarkCode"));
    m_benchmarkCode->setMaxLength(12);
    m_benchmarkCode->setPlaceholderText(QStringLiteral("如 510300，空着不比较"));
    m_benchmarkCode->setText(m_benchmark);
    auto* apply = new QPushButton(QStringLiteral("比较"), row);
    apply->setObjectName(QStringLiteral("applyBenchmark"));
    // The benchmark is applied by the button or by Enter in the box.
    connect(apply, &QPushButton::clicked, this, &PortfolioPathWindow::applyBenchmark);
    connect(m_benchmarkCode, &QLineEdit::returnPressed, this, &PortfolioPathWindow::applyBenchmark);
    layout->addWidget(caption);
    layout->addWidget(m_benchmarkCode);
    layout->addWidget(apply);
    layout->addStretch();
    // A QButtonGroup is exclusive by default, so only one range stays checked. setRange also sets
    // every check.
    auto* ranges = new QButtonGroup(row);
    for (size_t i = 0; i < RangeDesigns.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf16(RangeDesigns[i].caption), row);
        button->setObjectName(QString::fromLatin1(RangeDesigns[i].objectName));
        button->setCheckable(true);
        ranges->addButton(button);
        layout->addWidget(button);
        // Index i matches RangeDesigns index i, which setRange relies on to tick the right button.
        m_rangeButtons[i] = button;
        const PathRange range = RangeDesigns[i].range;
        connect(button, &QPushButton::clicked, this, [this, range] { setRange(range); });
    }
    return row;
}

void PortfolioPathWindow::buildPathChart()
{
    m_pathChart->setTitle(QStringLiteral("时间加权收益"));
    m_pathChart->legend()->setAlignment(Qt::AlignBottom);
    m_pathChart->setMargins(QMargins(4, 4, 4, 4));
    m_growthSeries->setName(QStringLiteral("持仓"));
    m_benchmarkSeries->setName(QStringLiteral("基准"));
    m_dateAxis->setFormat(QStringLiteral("yyyy-MM-dd"));
    // The chart shares the window with the figures: five whole dates fit where seven are cut to "2024-03-…".
    m_dateAxis->setTickCount(5);
    m_percentAxis->setLabelFormat(QStringLiteral("%.1f%"));
    m_pathChart->addAxis(m_dateAxis, Qt::AlignBottom);
    m_pathChart->addAxis(m_percentAxis, Qt::AlignLeft);
    for (QLineSeries* series : {m_growthSeries, m_benchmarkSeries}) {
        // Added first, so that the chart gives each its colour; then hairlines, as in the net-value chart:
        // years of days are denser than the pixels.
        m_pathChart->addSeries(series);
        QPen pen = series->pen();
        pen.setWidth(1);
        pen.setCosmetic(true);
        series->setPen(pen);
        series->attachAxis(m_dateAxis);
        series->attachAxis(m_percentAxis);
    }
    // Made once the chart is complete.
    m_pathView = new HoverChartView(m_pathChart, this);
    m_pathView->setObjectName(QStringLiteral("pathChart"));
}

QWidget* PortfolioPathWindow::buildFigures()
{
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    for (const auto& [objectName, caption] : FigureDesigns) {
        auto* label = new QLabel(NoFigureText, box);
        label->setObjectName(QString::fromLatin1(objectName));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf16(caption), label);
        // showFigures finds each label by these same object names.
        m_figures.insert(QString::fromLatin1(objectName), label);
    }
    auto* note =
        new QLabel(QStringLiteral("时间加权收益不受买入卖出的影响；XIRR 是这段时间投入的钱实际赚到的年化收益。"), box);
    note->setWordWrap(true);
    setLabelColor(note, LabelBrown);
    form->addRow(note);
    return box;
}

void PortfolioPathWindow::layOut(QWidget* topRow, QWidget* figures)
{
    auto* yearCaption = new QLabel(QStringLiteral("年度收益"), this);
    setLabelColor(yearCaption, LabelOrange);
    auto* yearBox = new QVBoxLayout;
    yearBox->addWidget(yearCaption);
    yearBox->addWidget(m_yearTable);
    auto* layout = new QGridLayout(this);
    // Three columns: the top row and the status span all three, the chart takes 0–1 beside the
    // figures, and below are the two pies and the year table. The chart row gets 3 parts of the
    // height to the lower row's 2.
    layout->addWidget(topRow, 0, 0, 1, 3);
    layout->addWidget(m_status, 1, 0, 1, 3);
    layout->addWidget(m_pathView, 2, 0, 1, 2);
    layout->addWidget(figures, 2, 2);
    layout->addWidget(pieView(QStringLiteral("按类别"), m_categoryPie, "categoryAllocation", this), 3, 0);
    layout->addWidget(pieView(QStringLiteral("按基金"), m_fundPie, "fundAllocation", this), 3, 1);
    layout->addLayout(yearBox, 3, 2);
    layout->setRowStretch(2, 3);
    layout->setRowStretch(3, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
}

bool PortfolioPathWindow::isFetchingHistories() const
{
    return m_refresh->isRunning();
}

void PortfolioPathWindow::applyBenchmark()
{
    const QString code = m_benchmarkCode->text().trimmed();
    // An empty code is accepted and turns the comparison off. A code that is not a fund code is
    // refused, and the previous benchmark stays.
    if (!code.isEmpty() && !FundHistoryLoader::isFundCode(code)) {
        m_context.prompt.notice(QStringLiteral("“%1”不是基金代码。").arg(code));
        return;
    }
    m_benchmark = code;
    // Failing to store the code only warns; the benchmark still applies to this window.
    if (!rememberBenchmark(m_context.settings, code))
        m_context.prompt.notice(QStringLiteral("没能记住基准基金，下次打开时要重新输入。"));
    reload();
}

void PortfolioPathWindow::reload()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    QString error;
    auto records = readLedgerRecords(*db, &error);
    // Held codes are read only when the ledger was read.
    const QStringList held = records ? heldFundCodes(*records).values() : QStringList();
    // nullopt when either the ledger or the categories failed; error holds the reason in both
    // cases.
    const auto categories = records ? readFundCategories(*db, held, &error) : std::nullopt;
    std::optional<NetValueHistory> benchmark;
    if (categories && !m_benchmark.isEmpty()) {
        FundHistoryStore store(*db);
        // A benchmark is loaded only when one is set and the reading so far has succeeded.
        benchmark = store.load(m_benchmark);
        if (!benchmark)
            error = store.errorString();
    }
    // Any failure stops here, before anything is drawn again, so the previous drawing stays.
    if (!categories || (!m_benchmark.isEmpty() && !benchmark)) {
        m_context.prompt.notice(error);
        return;
    }
    // A fetch already running is not started again; its end calls reload.
    if (!m_refresh->isRunning())
        refreshHistories(*db, *records);
    db->close();
    // The refresh's problems go into the records before the path and allocation are computed from
    // them.
    records->historyProblems = m_refresh->problems();

    const QDate today = QDate::currentDate();
    // A history that loads but is empty counts as not drawn: the path is computed without a
    // benchmark, and the line keeps its plain name.
    const bool benchmarkDrawn = benchmark && !benchmark->isEmpty();
    m_path = portfolioPath(*records, today, benchmarkDrawn ? &*benchmark : nullptr);
    m_allocation = currentAllocation(*records, today, *categories);
    m_benchmarkSeries->setName(benchmarkDrawn ? QStringLiteral("基准 %1").arg(m_benchmark) : QStringLiteral("基准"));
    QStringList notes;
    // The missing benchmark is reported only once fetching is done, with the fetch's problem for
    // that code when there is one.
    if (!m_benchmark.isEmpty() && !benchmarkDrawn && !m_refresh->isRunning())
        notes.append(QStringLiteral("基准 %1 没有净值历史%2。")
                         .arg(m_benchmark, m_refresh->problems().contains(m_benchmark)
                                               ? QStringLiteral("：") + m_refresh->problems().value(m_benchmark)
                                               : QString()));
    if (!m_path.leftOut.isEmpty())
        notes.append(
            QStringLiteral("这些基金没有净值历史，不在走势里：%1。").arg(m_path.leftOut.join(QStringLiteral("、"))));
    // While a fetch runs, the status keeps the download message set in refreshHistories.
    if (!m_refresh->isRunning())
        m_status->setText(notes.join(QStringLiteral("  ")));
    drawRange();
    showAllocation();
}

void PortfolioPathWindow::refreshHistories(Database& db, const LedgerRecords& records)
{
    QString error;
    auto stale = HistoryRefresh::staleFunds(db, records, QDate::currentDate(), &error);
    // The benchmark is added when the store says it needs fetching and it is not already among the
    // held funds' stale ones. A failed check or a false answer leaves it out.
    if (stale && !m_benchmark.isEmpty() && !stale->contains(m_benchmark)) {
        FundHistoryStore store(db);
        const auto needed = store.needsFetch(m_benchmark);
        if (needed && *needed)
            stale->append(m_benchmark);
    }
    if (!stale) {
        m_context.prompt.notice(error);
        return;
    }
    // The status changes only when this call started at least one fetch.
    if (const QStringList started = m_refresh->startUntried(*stale); !started.isEmpty())
        m_status->setText(QStringLiteral("正在下载 %1 只基金的净值历史…").arg(started.size()));
}

void PortfolioPathWindow::setRange(PathRange range)
{
    m_range = range;
    for (size_t i = 0; i < RangeDesigns.size(); ++i)
        m_rangeButtons[i]->setChecked(RangeDesigns[i].range == range);
    drawRange();
}

void PortfolioPathWindow::drawRange()
{
    // The hover is cleared because the points under it are about to be replaced.
    m_pathView->clearHover();
    const std::optional<PathFigures> figures = pathFigures(m_path, m_range, m_context.settings.riskFreeRatePercent);
    showFigures(figures);
    m_growthSeries->clear();
    m_benchmarkSeries->clear();
    // With no figures the axes are hidden, and the series were just cleared, so the chart is left
    // empty.
    m_dateAxis->setVisible(figures.has_value());
    m_percentAxis->setVisible(figures.has_value());
    if (!figures)
        return;
    // The range's returns from its start: the growth at the start is the base of both lines.
    const auto first = std::lower_bound(m_path.points.cbegin(), m_path.points.cend(), figures->growth.from,
                                        [](const PathPoint& point, const QDate& date) { return point.date < date; });
    // When no point falls on the start date, both lines are measured from a base of 1. For
    // example, a start point with growth 1.10 and a later point with 1.21 plots (1.21/1.10 − 1) ×
    // 100 = 10%.
    const bool startsBeforeThePath = first == m_path.points.cend() || first->date != figures->growth.from;
    const double base = startsBeforeThePath ? 1.0 : first->growth;
    // When the start point has no benchmark growth, the base is empty and no benchmark points are
    // drawn.
    const std::optional<double> benchmarkBase = startsBeforeThePath ? std::optional(1.0) : first->benchmarkGrowth;
    QList<QPointF> growthPoints;
    QList<QPointF> benchmarkPoints;
    // Both start at 0, so the axis range always includes 0%.
    double low = 0;
    double high = 0;
    for (auto point = first; point != m_path.points.cend(); ++point) {
        const qreal x = chartMoment(point->date);
        const double growth = (point->growth / base - 1) * 100;
        growthPoints.append(QPointF(x, growth));
        low = std::min(low, growth);
        high = std::max(high, growth);
        if (point->benchmarkGrowth && benchmarkBase) {
            const double benchmark = (*point->benchmarkGrowth / *benchmarkBase - 1) * 100;
            benchmarkPoints.append(QPointF(x, benchmark));
            low = std::min(low, benchmark);
            high = std::max(high, benchmark);
        }
    }
    const QDate from = figures->growth.from;
    const QDate to = figures->growth.to;
    // A range of one day is stretched to the next day, so the axis has some width. It ends at
    // 23:59, so the last day's noon point falls inside.
    m_dateAxis->setRange(QDateTime(from, QTime(0, 0)), QDateTime(to == from ? to.addDays(1) : to, QTime(23, 59)));
    // The margin is 5% of the span, and at least 0.1 points. For example, −2 to 8 gets a margin of
    // 0.5, giving −2.5 to 8.5 before applyNiceNumbers rounds it.
    const double margin = std::max((high - low) * 0.05, 0.1);
    m_percentAxis->setRange(low - margin, high + margin);
    m_percentAxis->applyNiceNumbers();
    m_growthSeries->replace(growthPoints);
    m_benchmarkSeries->replace(benchmarkPoints);
}

void PortfolioPathWindow::showFigures(const std::optional<PathFigures>& figures)
{
    // The year rows are cleared first, so no figures means an empty table.
    m_yearTable->setRowCount(0);
    if (!figures) {
        for (QLabel* label : std::as_const(m_figures))
            label->setText(NoFigureText);
        return;
    }
    const HistoryFigures& growth = figures->growth;
    m_figures.value(QStringLiteral("returnValue"))
        ->setText(QStringLiteral("%1（%2 至 %3）").arg(percent(growth.totalReturn), day(growth.from), day(growth.to)));
    m_figures.value(QStringLiteral("annualisedValue"))->setText(percent(growth.annualisedReturn));
    m_figures.value(QStringLiteral("xirrValue"))->setText(percent(figures->yearlyRate));
    m_figures.value(QStringLiteral("profitValue"))->setText(twoDecimals(figures->profit));
    // A drawdown is shown as a negative percentage with its peak and trough days; no drawdown
    // shows 0 with no dates.
    m_figures.value(QStringLiteral("drawdownValue"))
        ->setText(growth.maximumDrawdown > 0
                      ? QStringLiteral("%1（%2 至 %3）")
                            .arg(percent(-growth.maximumDrawdown), day(growth.drawdownPeak), day(growth.drawdownTrough))
                      : percent(0.0));
    m_figures.value(QStringLiteral("volatilityValue"))->setText(percent(growth.annualisedVolatility));
    m_figures.value(QStringLiteral("bestMonthValue"))->setText(monthText(figures->bestMonth));
    m_figures.value(QStringLiteral("worstMonthValue"))->setText(monthText(figures->worstMonth));
    m_figures.value(QStringLiteral("benchmarkValue"))
        ->setText(figures->benchmark ? percent(figures->benchmark->totalReturn) : NoFigureText);

    // One row per year of the range, with a cell in each of the four columns.
    m_yearTable->setRowCount(int(figures->years.size()));
    for (qsizetype i = 0; i < figures->years.size(); ++i) {
        const PeriodReturn& year = figures->years.at(i);
        const QStringList cells{QString::number(year.year), percent(year.growthReturn), twoDecimals(year.profit),
                                percent(year.benchmarkReturn)};
        for (int column = 0; column < cells.size(); ++column)
            m_yearTable->setItem(int(i), column, new QTableWidgetItem(cells.at(column)));
    }
}

void PortfolioPathWindow::showAllocation()
{
    // Both pies are filled from the allocation computed in the last reload.
    fillPie(m_categoryPie, m_allocation.byCategory);
    fillPie(m_fundPie, m_allocation.byFund);
}
