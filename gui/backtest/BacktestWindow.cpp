/*
 * Builds the backtest window for a screening rule. Shared inputs sit above: the rule, one date or
 * a series of dates, the holding period and the count of picks. Below them are three result tabs:
 * a plain backtest, a comparison of setting variations between training and test dates, and
 * following the picks against a benchmark fund. Each start slot checks its inputs, turns dates
 * into a BacktestPlan, records the rule in m_runRule and hands the work to the BacktestRun object.
 * That object's progress signals drive the progress bar, and its finished signal returns to
 * finished(), which picks the tab to fill. setRunning holds the window to one run at a time.
 */
#include "BacktestWindow.h"

#include "AppContext.h"
#include "BacktestCommand.h"
#include "DateAxis.h"
#include "FormNames.h"
#include "FormulaStore.h"
#include "FundMenu.h"
#include "GridExport.h"
#include "Look.h"
#include "RateColumns.h"
#include "ValueText.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// This note is shown under the inputs in every mode (see layOutControls).
const QString& SurvivorNote = SurvivorshipNote;
// Only the weighted rule uses these figures; ruleChanged hides this note for the 4433 rule.
const QString PastFiguresNote = QStringLiteral("过去的夏普比率和风险评价无从得知，公式中它们的权重按 0 计算。");

// What the "设置比较" tab fills in, per rule, to show the shape of a variation.
const QList<SettingVariation::Row> Vary4433Example{
    {QStringLiteral("2y"), QStringLiteral("3-5")},
    {QStringLiteral("1y"), QStringLiteral("3-5")},
    {QStringLiteral("6m"), QStringLiteral("2-4")},
};
const QList<SettingVariation::Row> VaryWeightedExample{
    {QStringLiteral("top"), QStringLiteral("10,20")},
    {QStringLiteral("zhou"), QStringLiteral("0,5,15")},
};

// What the rows of the rule's keys are called: the 4433 window's periods, or the count of picks and the
// weighted screening's rate columns.
QStringList varyLabels(BacktestRule::Kind kind)
{
    QStringList labels;
    // The 4433 rule gets one label per period, in Period order, so the labels line up with
    // SettingVariation::keysOf; buildVaryRows asserts that the counts agree.
    if (kind == BacktestRule::Kind::Rule4433) {
        for (int period = 0; period < Rule4433::PeriodCount; ++period)
            labels.append(Rule4433::periodName(Rule4433::Period(period)));
        return labels;
    }
    // For the weighted rule the first row is the count of picks, then one row per rate column that
    // has a weight; columns without a weight get no row.
    labels.append(QStringLiteral("取前几名"));
    for (const RateColumn& rate : RateColumns) {
        if (rate.weight)
            labels.append(QString::fromUtf16(rate.header));
    }
    return labels;
}

// The tabs of the results.
enum Mode { BacktestMode, ComparisonMode, FollowMode };

// The grid headers of the summary's rate columns.
QString rateHeader(const QString& column)
{
    // The column is looked up by its database name; a name not among RateColumns is shown as it
    // stands.
    for (const RateColumn& rate : RateColumns) {
        if (column == QLatin1String(rate.column))
            return QString::fromUtf16(rate.header);
    }
    return column;
}

QVariant figure(const std::optional<double>& value)
{
    // A missing figure becomes a null QVariant rather than 0, so it stays apart from a real zero.
    return value ? QVariant(*value) : QVariant();
}

QString percent(const std::optional<double>& value)
{
    // A missing value is written as the text 无.
    return percentText(value, QStringLiteral("无"));
}

QLabel* noteLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    setLabelColor(label, LabelBrown);
    return label;
}

QLabel* brownLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    setLabelColor(label, LabelBrown);
    return label;
}

QDateEdit* dateEdit(const char* objectName, const QDate& date, QWidget* parent)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

QDoubleSpinBox* feeBox(const char* objectName, double fee, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setDecimals(2);
    // A fee of 100 % or more would leave nothing to buy with.
    box->setRange(0.0, 99.99);
    // Values are percentages with two decimals: 1.5 means 1.5 %, and each step is 0.05.
    box->setSingleStep(0.05);
    box->setSuffix(QStringLiteral(" %"));
    box->setValue(fee);
    return box;
}

QChart* titledChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The dates labelled are those that fit the plot area's width, which changes with the window.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [chart](const QRectF& area) {
        for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
            // Only DateAxis axes are refitted; value axes keep their range.
            if (auto* dates = qobject_cast<DateAxis*>(axis))
                dates->fitTo(area.width());
        }
    });
    return chart;
}

// Empties the chart of its series and axes, for a new result.
void clearChart(QChart* chart)
{
    // removeAllSeries deletes the series. removeAxis only detaches an axis and hands it back, so
    // each axis is deleted here. axes() returns a list copy, so the removals do not disturb the
    // loop.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// A value axis from `low` to `high` with room beyond both (at least `minimumMargin`), ticked on round
// values as the chart window's: a bar or line that ends exactly at the axis's end reads as cut off.
QValueAxis* valueAxis(double low, double high, double minimumMargin, const QString& labelFormat)
{
    auto* axis = new QValueAxis;
    axis->setLabelFormat(labelFormat);
    // For example, low 0, high 40 and minimumMargin 1 give a margin of max(2, 1) = 2, so the range
    // starts at -2 to 42 before applyNiceNumbers widens it to round ticks.
    const double margin = std::max((high - low) * 0.05, minimumMargin);
    axis->setRange(low - margin, high + margin);
    axis->applyNiceNumbers();
    return axis;
}

// Puts the series on the chart over a date axis and a value axis.
void showOnChart(QChart* chart, const QList<QAbstractSeries*>& series, DateAxis* dates, QValueAxis* values)
{
    // Axes must be on the chart, and each series added, before a series can attach to them.
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    for (QAbstractSeries* one : series) {
        chart->addSeries(one);
        one->attachAxis(dates);
        one->attachAxis(values);
    }
    // The labels are fitted once to the present width; later size changes arrive through the
    // plotAreaChanged connection made in titledChart.
    dates->fitTo(chart->plotArea().width());
}

} // namespace

void openBacktest(AppContext& context, const BacktestRule& rule)
{
    // An open backtest window is closed by its form name first, so each call leaves a single one,
    // shown maximised.
    context.host.closeFormByName(FormName::Backtest);
    context.host.hostWindow(new BacktestWindow(context, rule), WindowHost::Placement::Maximised);
}

BacktestWindow::BacktestWindow(AppContext& context, std::optional<BacktestRule> rule, QWidget* parent)
    : QWidget(parent), m_context(context), m_run(new BacktestRun(context.settings, this))
{
    setObjectName(FormName::Backtest);
    setWindowTitle(QStringLiteral("筛选回测"));
    applyWindowBackColor(this);
    resize(twipsToPixels(15000), twipsToPixels(9000));
    // A rule given by the caller becomes the only choice, and buildControls(!rule) hides the combo
    // box; without one, the rules come from loadMenuRules.
    if (rule)
        m_rules = {*rule};
    else
        loadMenuRules();
    buildControls(!rule);
    connect(m_run, &BacktestRun::fetchProgress, this, [this](int stored, int total) {
        // In the format, %v and %m show the bar's value and maximum, e.g. 120/500 while fetching.
        m_progress->setFormat(QStringLiteral("下载区间收益率 %v/%m"));
        m_progress->setRange(0, total);
        m_progress->setValue(stored);
    });
    connect(m_run, &BacktestRun::computeProgress, this, [this](int done, int total) {
        m_progress->setFormat(QStringLiteral("计算回测日期 %v/%m"));
        m_progress->setRange(0, total);
        m_progress->setValue(done);
    });
    connect(m_run, &BacktestRun::finished, this, &BacktestWindow::finished);
    // Both run once here so that the rule text, the vary page, the count of settings and the
    // enabled date inputs match the starting choices.
    ruleChanged();
    modeChanged();
}

void BacktestWindow::loadMenuRules()
{
    // The default rule always comes first, so m_rules is never empty even when no database opens;
    // currentRule and buildPickInputs rely on that.
    m_rules = {BacktestRule{}};
    std::optional<Database> db = m_context.openDatabase();
    if (!db)
        return;
    FormulaStore formulas(*db);
    const std::optional<QString> remembered = formulas.rememberedName();
    BacktestRule weighted;
    weighted.kind = BacktestRule::Kind::Weighted;
    // The remembered formula is added only when its name is non-empty and its weights load;
    // otherwise the default rule stays the only one.
    if (remembered && !remembered->isEmpty() &&
        formulas.find(*remembered, weighted.weights) == FormulaStore::Status::Done) {
        weighted.formulaName = *remembered;
        m_rules.append(weighted);
    }
}

void BacktestWindow::buildControls(bool ruleChosenByUser)
{
    // The latest data day is read once and shared by the date inputs and the comparison page's
    // default ranges.
    const QDate latest = latestDataDay();
    buildRuleInputs(ruleChosenByUser);
    buildDateInputs(latest);
    buildPickInputs();
    buildRunControls();
    buildResults();
    // Layout comes last because it places the widgets made above and also builds the comparison
    // and follow pages. ruleChanged touches those pages, so it must not run before this.
    layOutControls(latest);
}

QWidget* BacktestWindow::buildComparisonPage(const QDate& latest)
{
    auto* page = new QWidget(this);
    m_varyPages = new QStackedWidget(page);
    m_varyPages->setObjectName(QStringLiteral("VaryRows"));
    // In the order of BacktestRule::Kind.
    m_varyPages->addWidget(buildVaryRows(BacktestRule::Kind::Weighted, m_varyWeights, m_varyPages));
    m_varyPages->addWidget(buildVaryRows(BacktestRule::Kind::Rule4433, m_varyPeriods, m_varyPages));
    m_varyCount = new QLabel(page);
    m_varyCount->setObjectName(QStringLiteral("VaryCount"));
    m_varyCount->setWordWrap(true);
    // Training dates first, then the unseen test dates after them, each holding a year before the latest.
    m_trainFrom = dateEdit("TrainFrom", latest.addYears(-7), page);
    // Training runs from seven years before the latest day to the day before four years; the test
    // runs from four years to one year before. The two ranges meet without overlapping.
    m_trainTo = dateEdit("TrainTo", latest.addYears(-4).addDays(-1), page);
    m_testFrom = dateEdit("TestFrom", latest.addYears(-4), page);
    m_testTo = dateEdit("TestTo", latest.addYears(-1), page);
    m_compare = new QPushButton(QStringLiteral("开始比较"), page);
    m_compare->setObjectName(QStringLiteral("CompareCommand"));
    connect(m_compare, &QPushButton::clicked, this, &BacktestWindow::startComparison);

    m_comparisonSummary = new QLabel(page);
    m_comparisonSummary->setObjectName(QStringLiteral("ComparisonLabel"));
    m_comparisonSummary->setWordWrap(true);
    m_comparisonSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLabelColor(m_comparisonSummary, LabelOrange);
    m_settings = new ResultGrid(page);
    m_settings->setObjectName(QStringLiteral("SettingsGrid"));
    // All result grids share one sort state.
    m_settings->setSortState(&m_sortState);
    addExportAction(m_settings, m_context.prompt);
    // This chart is not made by titledChart: both of its axes hold values, so there is no date
    // axis to refit.
    m_scatterChart = new QChart;
    m_scatterChart->setTitle(QStringLiteral("各设置的样本内与样本外平均超额(%)"));
    m_scatterChart->legend()->setAlignment(Qt::AlignBottom);
    auto* scatterView = new QChartView(m_scatterChart, page);
    scatterView->setObjectName(QStringLiteral("ScatterChart"));
    scatterView->setRenderHint(QPainter::Antialiasing);

    auto* dates = new QHBoxLayout;
    dates->addWidget(brownLabel(QStringLiteral("样本内："), page));
    dates->addWidget(m_trainFrom);
    dates->addWidget(brownLabel(QStringLiteral("至"), page));
    dates->addWidget(m_trainTo);
    dates->addSpacing(16);
    dates->addWidget(brownLabel(QStringLiteral("样本外："), page));
    dates->addWidget(m_testFrom);
    dates->addWidget(brownLabel(QStringLiteral("至"), page));
    dates->addWidget(m_testTo);
    dates->addSpacing(16);
    dates->addWidget(m_compare);
    auto* note = brownLabel(QStringLiteral("日期间隔和持有期用上面的选择；样本外的日期不可与样本内的重叠。"), page);
    note->setWordWrap(true);
    dates->addWidget(note, 1);
    auto* results = new QHBoxLayout;
    results->addWidget(m_settings, 3);
    results->addWidget(scatterView, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(dates);
    layout->addWidget(brownLabel(QStringLiteral("变化的设置（空着的不变）："), page));
    layout->addWidget(m_varyPages);
    layout->addWidget(m_varyCount);
    layout->addWidget(m_comparisonSummary);
    layout->addLayout(results, 1);
    return page;
}

QWidget* BacktestWindow::buildVaryRows(BacktestRule::Kind kind, QList<QLineEdit*>& edits, QWidget* parent)
{
    const bool weighted = kind == BacktestRule::Kind::Weighted;
    const QString hint =
        weighted ? QStringLiteral("如 10,20 或 0-3") : QStringLiteral("分母如 3-5 或 3,4,6，off 不勾选");
    // The example rows are the ones prefilled below to show the format of a variation.
    const QList<SettingVariation::Row>& example = weighted ? VaryWeightedExample : Vary4433Example;
    const QStringList keys = SettingVariation::keysOf(kind);
    const QStringList labels = varyLabels(kind);
    Q_ASSERT(keys.size() == labels.size());
    auto* rows = new QWidget(parent);
    auto* layout = new QGridLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    // Two columns of rows, so that the results below keep their height.
    const qsizetype perColumn = (keys.size() + 1) / 2;
    for (qsizetype r = 0; r < keys.size(); ++r) {
        auto* edit = new QLineEdit(rows);
        edit->setObjectName(QStringLiteral("Vary_") + keys.at(r));
        edit->setPlaceholderText(hint);
        // The edit is kept at least as wide as its hint plus 24 pixels, so the placeholder is not
        // cut off.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(hint) + 24);
        // A key found in the example is prefilled; every other row starts empty and so leaves that
        // setting unchanged.
        const auto shown = std::find_if(example.begin(), example.end(),
                                        [&](const SettingVariation::Row& row) { return row.key == keys.at(r); });
        if (shown != example.end())
            edit->setText(shown->values);
        // The count of settings follows each keystroke.
        connect(edit, &QLineEdit::textChanged, this, &BacktestWindow::showVaryCount);
        // For example, with 5 keys perColumn is 3. Keys 0 to 2 fill rows 0 to 2 at grid column 0
        // (label) and 1 (edit). Keys 3 and 4 fill rows 0 and 1 at columns 3 and 4.
        const int row = int(r % perColumn);
        const int column = int(r / perColumn) * 3;
        // The key beside the name is the one the command and the refusals use.
        layout->addWidget(brownLabel(QStringLiteral("%1（%2）：").arg(labels.at(r), keys.at(r)), rows), row, column);
        layout->addWidget(edit, row, column + 1);
        edits.append(edit);
    }
    // Column 2 is an empty gap between the two columns of rows, and column 5 takes the spare
    // width.
    layout->setColumnMinimumWidth(2, 24);
    layout->setColumnStretch(5, 1);
    return rows;
}

QList<SettingVariation::Row> BacktestWindow::varyRows() const
{
    const BacktestRule::Kind kind = currentRule().kind;
    // The edits of the current rule's kind are read. Their order matches keysOf because
    // buildVaryRows appended one edit per key in that same order.
    const QList<QLineEdit*>& edits = kind == BacktestRule::Kind::Weighted ? m_varyWeights : m_varyPeriods;
    const QStringList keys = SettingVariation::keysOf(kind);
    QList<SettingVariation::Row> rows;
    for (qsizetype r = 0; r < keys.size(); ++r)
        rows.append({keys.at(r), edits.at(r)->text()});
    return rows;
}

void BacktestWindow::showVaryCount()
{
    const BacktestRule base = currentRule();
    // The number shown is the size of withBase(base, settings), not of the variations alone. A
    // malformed row shows its error in red instead.
    const SettingVariation::Settings varied = SettingVariation::varyRows(base, varyRows());
    if (varied.error.isEmpty()) {
        m_varyCount->setText(
            QStringLiteral("共 %1 个设置").arg(SettingVariation::withBase(base, varied.settings).size()));
        setLabelColor(m_varyCount, LabelBrown);
    } else {
        m_varyCount->setText(varied.error);
        setLabelColor(m_varyCount, Qt::red);
    }
}

QWidget* BacktestWindow::buildFollowPage()
{
    auto* page = new QWidget(this);
    // A default-built FollowFees gives the starting fees.
    const FollowFees usual;
    m_purchaseFee = feeBox("PurchaseFee", usual.purchase, page);
    m_redemptionFee = feeBox("RedemptionFee", usual.redemption, page);
    m_benchmark = new QLineEdit(page);
    m_benchmark->setObjectName(QStringLiteral("BenchmarkCode"));
    m_benchmark->setPlaceholderText(QStringLiteral("基金代码"));
    m_follow = new QPushButton(QStringLiteral("开始跟随"), page);
    m_follow->setObjectName(QStringLiteral("FollowCommand"));
    connect(m_follow, &QPushButton::clicked, this, &BacktestWindow::startFollow);
    m_followSummary = new QLabel(page);
    m_followSummary->setObjectName(QStringLiteral("FollowLabel"));
    m_followSummary->setWordWrap(true);
    m_followSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLabelColor(m_followSummary, LabelOrange);
    m_pathChart = titledChart(QStringLiteral("跟随入选基金（扣除费用）、基准基金与同类中位数的增长（1 元起）"));
    auto* pathView = new QChartView(m_pathChart, page);
    pathView->setObjectName(QStringLiteral("PathChart"));
    pathView->setRenderHint(QPainter::Antialiasing);

    auto* inputs = new QHBoxLayout;
    inputs->addWidget(brownLabel(QStringLiteral("申购费率："), page));
    inputs->addWidget(m_purchaseFee);
    inputs->addWidget(brownLabel(QStringLiteral("赎回费率："), page));
    inputs->addWidget(m_redemptionFee);
    inputs->addWidget(brownLabel(QStringLiteral("基准基金："), page));
    inputs->addWidget(m_benchmark);
    inputs->addWidget(m_follow);
    inputs->addWidget(brownLabel(QStringLiteral("日期用上面的一系列日期，只对成交部分收费。"), page), 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(inputs);
    layout->addWidget(m_followSummary);
    layout->addWidget(pathView, 1);
    return page;
}

QDate BacktestWindow::latestDataDay() const
{
    const QDate today = QDate::currentDate();
    // Without a database or its data dates, today stands in, so the date inputs still get
    // defaults.
    if (std::optional<Database> db = m_context.openDatabase()) {
        if (const std::optional<DataDates> dates = readDataDates(*db, today))
            return dates->latest;
    }
    return today;
}

void BacktestWindow::buildRuleInputs(bool ruleChosenByUser)
{
    m_ruleChoice = new QComboBox(this);
    m_ruleChoice->setObjectName(QStringLiteral("Combo1"));
    // One entry per rule, in m_rules order, so the combo index is an index into m_rules. The items
    // are added before the signal is connected: adding the first item changes the current index,
    // and ruleChanged would then run before m_top and the vary pages exist.
    for (const BacktestRule& rule : std::as_const(m_rules))
        m_ruleChoice->addItem(rule.kind == BacktestRule::Kind::Weighted ? QStringLiteral("加权筛选法")
                                                                        : QStringLiteral("四四三三筛选法"));
    m_ruleChoice->setVisible(ruleChosenByUser);
    connect(m_ruleChoice, &QComboBox::currentIndexChanged, this, &BacktestWindow::ruleChanged);
    m_ruleText = new QLabel(this);
    m_ruleText->setObjectName(QStringLiteral("Label1"));
    m_ruleText->setWordWrap(true);
    setLabelColor(m_ruleText, LabelOrange);
    m_pastFigures = noteLabel(PastFiguresNote, "Label3", this);
}

void BacktestWindow::buildDateInputs(const QDate& latest)
{
    m_oneDate = new QRadioButton(QStringLiteral("一个日期"), this);
    m_oneDate->setObjectName(QStringLiteral("Option1"));
    m_oneDate->setChecked(true);
    m_seriesDates = new QRadioButton(QStringLiteral("一系列日期"), this);
    m_seriesDates->setObjectName(QStringLiteral("Option2"));
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // toggling one toggles the other too.
    connect(m_oneDate, &QRadioButton::toggled, this, &BacktestWindow::modeChanged);

    m_date = dateEdit("DTPicker1", latest.addYears(-1), this);
    m_from = dateEdit("DTPicker2", latest.addYears(-4), this);
    m_to = dateEdit("DTPicker3", latest.addYears(-1), this);
    m_spacing = new QComboBox(this);
    m_spacing->setObjectName(QStringLiteral("Combo2"));
    m_spacing->addItems(
        {QStringLiteral("每月"), QStringLiteral("每季度"), QStringLiteral("每半年"), QStringLiteral("每年")});
    // The item order must match Spacing, because the start slots cast the combo index to Spacing.
    m_spacing->setCurrentIndex(int(Spacing::Quarter));
}

void BacktestWindow::buildPickInputs()
{
    m_hold = new QComboBox(this);
    m_hold->setObjectName(QStringLiteral("Combo3"));
    // The order must match HoldPeriod, because the index is cast back with HoldPeriod(index) and
    // OneYear is chosen by its value.
    for (HoldPeriod hold :
         {HoldPeriod::ThreeMonths, HoldPeriod::SixMonths, HoldPeriod::OneYear, HoldPeriod::UntilLatest})
        m_hold->addItem(holdPeriodText(hold));
    m_hold->setCurrentIndex(int(HoldPeriod::OneYear));
    m_top = new QSpinBox(this);
    m_top->setObjectName(QStringLiteral("Text1"));
    m_top->setRange(1, BacktestRule::MaximumTop);
    // The weighted rule starts from its own count and any other rule from 10. The value is set
    // before the signal is connected, so ruleChanged does not yet run.
    m_top->setValue(m_rules.constFirst().kind == BacktestRule::Kind::Weighted ? m_rules.constFirst().top : 10);
    // The rule's text names the count ("前 10 名").
    connect(m_top, &QSpinBox::valueChanged, this, &BacktestWindow::ruleChanged);
}

void BacktestWindow::buildRunControls()
{
    m_start = new QPushButton(QStringLiteral("开始回测"), this);
    m_start->setObjectName(QStringLiteral("Command1"));
    connect(m_start, &QPushButton::clicked, this, &BacktestWindow::startBacktest);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    // Cancel is enabled only while a run lasts, by setRunning.
    m_cancel->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, this, &BacktestWindow::cancelBacktest);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);
}

void BacktestWindow::layOutControls(const QDate& latest)
{
    auto* inputs = new QGridLayout;
    inputs->addWidget(brownLabel(QStringLiteral("规则："), this), 0, 0);
    auto* ruleLine = new QHBoxLayout;
    ruleLine->addWidget(m_ruleChoice);
    ruleLine->addWidget(m_ruleText, 1);
    // The rule line spans grid columns 1 to 7, and column 7 stretches, so the inputs to the left
    // keep their natural width.
    inputs->addLayout(ruleLine, 0, 1, 1, 7);
    inputs->addWidget(m_oneDate, 1, 0);
    inputs->addWidget(m_date, 1, 1);
    inputs->addWidget(brownLabel(QStringLiteral("持有期："), this), 1, 2);
    inputs->addWidget(m_hold, 1, 3);
    inputs->addWidget(brownLabel(QStringLiteral("加权筛选法选前："), this), 1, 4);
    inputs->addWidget(m_top, 1, 5);
    inputs->addWidget(m_seriesDates, 2, 0);
    inputs->addWidget(m_from, 2, 1);
    inputs->addWidget(brownLabel(QStringLiteral("至"), this), 2, 2);
    inputs->addWidget(m_to, 2, 3);
    inputs->addWidget(m_spacing, 2, 4);
    inputs->addWidget(m_start, 1, 6);
    inputs->addWidget(m_cancel, 2, 6);
    inputs->setColumnStretch(7, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(m_pastFigures);
    layout->addWidget(noteLabel(SurvivorNote, "Label2", this));
    layout->addWidget(m_progress);
    auto* backtestPage = new QWidget(this);
    auto* backtestLayout = new QVBoxLayout(backtestPage);
    backtestLayout->addWidget(m_summary);
    backtestLayout->addWidget(m_results, 1);
    m_modes = new QTabWidget(this);
    m_modes->setObjectName(QStringLiteral("Modes"));
    // The tabs are added in Mode order, which showComparison, showFollow and the lambda below use
    // as indexes.
    m_modes->addTab(backtestPage, QStringLiteral("回测"));
    m_modes->addTab(buildComparisonPage(latest), QStringLiteral("设置比较"));
    m_modes->addTab(buildFollowPage(), QStringLiteral("跟随"));
    // Following trades on the series' dates.
    connect(m_modes, &QTabWidget::currentChanged, this, [this](int mode) {
        if (mode == FollowMode)
            m_seriesDates->setChecked(true);
    });
    layout->addWidget(m_modes, 1);
}

void BacktestWindow::buildResults()
{
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Label4"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLabelColor(m_summary, LabelOrange);

    m_picks = new ResultGrid(this);
    m_picks->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_dates = new ResultGrid(this);
    m_dates->setObjectName(QStringLiteral("MSHFlexGrid2"));
    for (ResultGrid* grid : {m_picks, m_dates})
        grid->setSortState(&m_sortState);
    // The fund menu serves the picks grid only; the dates grid lists dates, not funds.
    m_menu = new FundMenu(m_context, ScreeningFundEntries, this);
    addExportAction(m_picks, m_context.prompt);
    m_menu->serve(m_picks);
    addExportAction(m_dates, m_context.prompt);

    m_excessChart = titledChart(QStringLiteral("各回测日期的超额收益(%)"));
    m_growthChart = titledChart(QStringLiteral("每次等额买入入选基金与同类中位数的增长（1 元起）"));
    auto* excessView = new QChartView(m_excessChart, this);
    excessView->setObjectName(QStringLiteral("Chart1"));
    auto* growthView = new QChartView(m_growthChart, this);
    growthView->setObjectName(QStringLiteral("Chart2"));
    for (QChartView* view : {excessView, growthView})
        view->setRenderHint(QPainter::Antialiasing);

    auto* seriesPage = new QWidget(this);
    auto* seriesLayout = new QVBoxLayout(seriesPage);
    seriesLayout->setContentsMargins(0, 0, 0, 0);
    auto* charts = new QHBoxLayout;
    charts->addWidget(excessView);
    charts->addWidget(growthView);
    seriesLayout->addLayout(charts, 3);
    seriesLayout->addWidget(m_dates, 2);
    // Page 0 shows one date's picks and page 1 the charts and the list of dates; showOneDate and
    // showSeries switch between them.
    m_results = new QStackedWidget(this);
    m_results->addWidget(m_picks);
    m_results->addWidget(seriesPage);
}

BacktestRule BacktestWindow::currentRule() const
{
    // With no current item the index is -1, which falls back to the first rule. Only the weighted
    // rule takes its count of picks from the spin box.
    BacktestRule rule = m_rules.at(std::max(0, m_ruleChoice->currentIndex()));
    if (rule.kind == BacktestRule::Kind::Weighted)
        rule.top = m_top->value();
    return rule;
}

void BacktestWindow::ruleChanged()
{
    const BacktestRule rule = currentRule();
    m_ruleText->setText(rule.text());
    const bool weighted = rule.kind == BacktestRule::Kind::Weighted;
    m_pastFigures->setVisible(weighted);
    m_top->setEnabled(weighted);
    // The page index is the rule kind, because buildComparisonPage added the pages in Kind order.
    m_varyPages->setCurrentIndex(int(rule.kind));
    // The rows vary the rule's own setting: another rule or count of picks gives other settings.
    showVaryCount();
}

void BacktestWindow::modeChanged()
{
    const bool series = m_seriesDates->isChecked();
    // One date uses m_date alone; a series uses the from and to dates and the spacing.
    m_date->setEnabled(!series);
    for (QWidget* input : std::initializer_list<QWidget*>{m_from, m_to, m_spacing})
        input->setEnabled(series);
}

void BacktestWindow::setRunning(bool running)
{
    // All three start buttons go off together, so no second run of any kind can begin.
    for (QPushButton* start : {m_start, m_compare, m_follow})
        start->setEnabled(!running);
    m_cancel->setEnabled(running);
    // The result is read with the rule the run started with; the rule's inputs wait for it.
    m_ruleChoice->setEnabled(!running);
    // The count is enabled again only for the weighted rule, matching ruleChanged.
    m_top->setEnabled(!running && currentRule().kind == BacktestRule::Kind::Weighted);
    if (!running) {
        // A range of 0 to 1 at value 0 shows an empty bar, and the cleared format drops the text
        // of the last stage.
        m_progress->setRange(0, 1);
        m_progress->setValue(0);
        m_progress->setFormat(QString());
    }
}

// Unlike latestDataDay, a failure to read the dates is reported to the user. A database that does
// not open returns nothing without a notice from this method.
std::optional<DataDates> BacktestWindow::dataDates()
{
    std::optional<Database> db = m_context.openDatabase();
    if (!db)
        return std::nullopt;
    const std::optional<DataDates> dates = readDataDates(*db, QDate::currentDate());
    if (!dates)
        m_context.prompt.notice(db->errorString());
    return dates;
}

void BacktestWindow::startBacktest()
{
    // A start while a run is going is ignored, even if a start button was somehow pressed.
    if (m_run->isRunning())
        return;
    const QDate today = QDate::currentDate();
    const std::optional<DataDates> dates = dataDates();
    if (!dates)
        return;
    // The choice is kept because the radio buttons stay usable during a run; finished() goes by
    // this value, not by the buttons' state then.
    m_series = m_seriesDates->isChecked();
    const HoldPeriod hold = HoldPeriod(m_hold->currentIndex());
    const BacktestPlan plan = m_series ? planSeries(m_from->date(), m_to->date(), Spacing(m_spacing->currentIndex()),
                                                    hold, today, dates->latest)
                                       : planOneDate(m_date->date(), hold, today, dates->latest);
    // An empty refusal means the plan can run; any other text is shown and nothing starts.
    if (!plan.refusal.isEmpty()) {
        m_context.prompt.notice(plan.refusal);
        return;
    }
    m_summary->clear();
    // The rule is kept for showOneDate, which builds its columns from the rule the run started
    // with, not from inputs changed since.
    m_runRule = currentRule();
    setRunning(true);
    m_run->start(m_runRule, plan);
}

void BacktestWindow::startComparison()
{
    if (m_run->isRunning())
        return;
    // The ranges are checked before any database work, so a bad range is refused at once.
    const QString refused = BacktestCommand::comparisonRangesRefusal(m_trainFrom->date(), m_trainTo->date(),
                                                                     m_testFrom->date(), m_testTo->date());
    if (!refused.isEmpty()) {
        m_context.prompt.notice(refused);
        return;
    }
    const BacktestRule base = currentRule();
    const SettingVariation::Settings varied = SettingVariation::varyRows(base, varyRows());
    if (!varied.error.isEmpty()) {
        m_context.prompt.notice(varied.error);
        return;
    }
    const std::optional<DataDates> dates = dataDates();
    if (!dates)
        return;
    const QDate today = QDate::currentDate();
    const Spacing spacing = Spacing(m_spacing->currentIndex());
    const HoldPeriod hold = HoldPeriod(m_hold->currentIndex());
    const BacktestPlan train = planSeries(m_trainFrom->date(), m_trainTo->date(), spacing, hold, today, dates->latest);
    const BacktestPlan test = planSeries(m_testFrom->date(), m_testTo->date(), spacing, hold, today, dates->latest);
    // A refused plan is named by the option the command line uses for it, --train or --test,
    // before its reason.
    for (const auto& [option, plan] :
         {std::pair{QStringLiteral("--train"), &train}, std::pair{QStringLiteral("--test"), &test}}) {
        if (!plan->refusal.isEmpty()) {
            m_context.prompt.notice(option + QStringLiteral("：") + plan->refusal);
            return;
        }
    }
    m_comparisonSummary->clear();
    m_runRule = base;
    setRunning(true);
    m_run->startComparison(base, varied.settings, train, test);
}

void BacktestWindow::startFollow()
{
    if (m_run->isRunning())
        return;
    const QString benchmark = m_benchmark->text().trimmed();
    if (benchmark.isEmpty()) {
        m_context.prompt.notice(QStringLiteral("跟随要给出基准基金的代码"));
        return;
    }
    const std::optional<DataDates> dates = dataDates();
    if (!dates)
        return;
    const Spacing spacing = Spacing(m_spacing->currentIndex());
    // Following always uses the series inputs, whichever radio button is checked.
    const BacktestPlan plan = planSeries(m_from->date(), m_to->date(), spacing, HoldPeriod(m_hold->currentIndex()),
                                         QDate::currentDate(), dates->latest);
    if (!plan.refusal.isEmpty()) {
        m_context.prompt.notice(plan.refusal);
        return;
    }
    m_followSummary->clear();
    m_runRule = currentRule();
    setRunning(true);
    m_run->startFollow(m_runRule, plan, benchmark, FollowFees{m_purchaseFee->value(), m_redemptionFee->value()},
                       spacing);
}

void BacktestWindow::cancelBacktest()
{
    // The window is freed for a new run at once, without waiting for a finished signal.
    m_run->cancel();
    setRunning(false);
    m_summary->setText(QStringLiteral("回测已取消。"));
}

void BacktestWindow::finished(const BacktestResult& result)
{
    setRunning(false);
    if (!result.error.isEmpty()) {
        m_summary->clear();
        m_context.prompt.notice(result.error);
        return;
    }
    // The kind of result is chosen in order: a comparison, then a follow, then a series as
    // recorded at start, and otherwise one date. One date with no outcomes leaves the tab as it
    // was.
    if (result.comparison)
        showComparison(*result.comparison);
    else if (result.follow)
        showFollow(*result.follow);
    else if (m_series)
        showSeries(result);
    else if (!result.outcomes.isEmpty())
        showOneDate(result.outcomes.constFirst());
    // The note on malformed rows goes on the backtest tab's summary, whichever kind of result came
    // back.
    if (result.malformed > 0)
        m_summary->setText(m_summary->text() +
                           QStringLiteral("\n排行服务有 %1 条基金数据的格式不对，没有用。").arg(result.malformed));
}

void BacktestWindow::showOneDate(const DateOutcome& outcome)
{
    // One header is added per rule column, and each row appends pick.asOfRates in the same place,
    // so the two lists must have the same count.
    const QList<QString> columns = m_runRule.usedColumns();
    QueryResult table;
    table.columns = {QStringLiteral("基金代码"), QStringLiteral("基金名"), QStringLiteral("类别")};
    for (const QString& column : columns)
        table.columns.append(rateHeader(column));
    table.columns += {QStringLiteral("持有期收益(%)"), QStringLiteral("同类中位数(%)"), QStringLiteral("超额收益(%)"),
                      QStringLiteral("同类百分位(%)")};
    for (const BacktestPick& pick : outcome.picks) {
        QVariantList row{pick.code, pick.name, pick.categoryName()};
        for (double rate : pick.asOfRates)
            row.append(rate);
        row += {figure(pick.holdReturn), figure(pick.categoryMedian), figure(pick.excess), figure(pick.percentile)};
        table.rows.append(row);
    }
    fillResultGrid(m_picks, table);
    m_results->setCurrentIndex(0);
    const PeriodOutcome& o = outcome.outcome;
    m_summary->setText(QStringLiteral("%1，持有期 %2：候选 %3 只，入选 %4 只；入选基金平均收益 %5，同类中位数 %6，"
                                      "同类平均 %7，超额收益 %8，胜率 %9")
                           .arg(outcome.date.toString(Qt::ISODate), outcome.hold.text())
                           .arg(outcome.candidates)
                           .arg(outcome.picks.size())
                           .arg(percent(o.pickMean), percent(o.categoryMedian), percent(o.categoryMean),
                                percent(o.excess), percent(o.hitRate)));
    // When no fund was picked, the reason follows the figures on its own line.
    if (!outcome.noPickReason.isEmpty())
        m_summary->setText(m_summary->text() + QLatin1Char('\n') + outcome.noPickReason);
}

void BacktestWindow::showSeries(const BacktestResult& result)
{
    QueryResult table;
    table.columns = {QStringLiteral("日期"),          QStringLiteral("入选数"),      QStringLiteral("入选均值(%)"),
                     QStringLiteral("同类中位数(%)"), QStringLiteral("超额收益(%)"), QStringLiteral("胜率(%)"),
                     QStringLiteral("说明")};
    QStringList labels;
    auto* excess = new QBarSet(QStringLiteral("超额收益(%)"));
    // The bars stand on 0.
    double lowestExcess = 0.0;
    double highestExcess = 0.0;
    for (const DateOutcome& outcome : result.outcomes) {
        const PeriodOutcome& o = outcome.outcome;
        table.rows.append({outcome.date.toString(Qt::ISODate), outcome.picks.size(), figure(o.pickMean),
                           figure(o.categoryMedian), figure(o.excess), figure(o.hitRate), outcome.noPickReason});
        labels.append(outcome.date.toString(Qt::ISODate));
        // A date with no excess draws a bar at 0 and does not widen the axis.
        excess->append(o.excess.value_or(0.0));
        lowestExcess = std::min(lowestExcess, o.excess.value_or(0.0));
        highestExcess = std::max(highestExcess, o.excess.value_or(0.0));
    }
    auto* picksGrowth = new QLineSeries;
    picksGrowth->setName(QStringLiteral("入选基金"));
    auto* medianGrowth = new QLineSeries;
    medianGrowth->setName(QStringLiteral("同类中位数"));
    // The axis takes in the 1 the growth starts from.
    double lowestGrowth = 1.0;
    double highestGrowth = 1.0;
    QStringList growthLabels;
    for (const GrowthPoint& point : Backtest::growth(result.outcomes)) {
        // The x value is the point's position, which equals the label count before the append. The
        // points are therefore evenly spaced whatever the gaps between dates, and label i names
        // point i.
        picksGrowth->append(growthLabels.size(), point.picks);
        medianGrowth->append(growthLabels.size(), point.median);
        lowestGrowth = std::min({lowestGrowth, point.picks, point.median});
        highestGrowth = std::max({highestGrowth, point.picks, point.median});
        growthLabels.append(point.date.toString(Qt::ISODate));
    }
    fillResultGrid(m_dates, table);
    m_results->setCurrentIndex(1);

    clearChart(m_excessChart);
    auto* bars = new QBarSeries;
    bars->append(excess);
    showOnChart(m_excessChart, {bars}, new DateAxis(labels),
                valueAxis(lowestExcess, highestExcess, 1.0, QStringLiteral("%.1f")));

    clearChart(m_growthChart);
    showOnChart(m_growthChart, {picksGrowth, medianGrowth}, new DateAxis(growthLabels),
                valueAxis(lowestGrowth, highestGrowth, 0.01, QStringLiteral("%.2f")));

    const SeriesSummary& s = result.summary;
    m_summary->setText(QStringLiteral("共 %1 个回测日期：平均超额收益 %2，超额为正的日期占 %3，平均胜率 %4；"
                                      "最差 %5，最好 %6。%7 个日期的持有期超出最新数据，未计入。")
                           .arg(result.outcomes.size())
                           .arg(percent(s.meanExcess), percent(s.positiveShare), percent(s.meanHitRate),
                                s.worstDate.toString(Qt::ISODate), s.bestDate.toString(Qt::ISODate))
                           .arg(s.leftOut));
}

void BacktestWindow::showComparison(const Comparison& comparison)
{
    // The first row of the comparison's rows is the header; each later row becomes a row of text
    // cells.
    const QList<QStringList> rows = SettingsComparison::csvRows(comparison);
    QueryResult table;
    table.columns = rows.constFirst();
    for (qsizetype r = 1; r < rows.size(); ++r) {
        QVariantList row;
        for (const QString& cell : rows.at(r))
            row.append(cell);
        table.rows.append(row);
    }
    fillResultGrid(m_settings, table);

    auto* settings = new QScatterSeries;
    settings->setName(QStringLiteral("设置"));
    // Hundreds of settings at the usual size would hide each other in one blot.
    settings->setMarkerSize(comparison.ranked.size() > 30 ? 8.0 : 12.0);
    // The two settings the verdict speaks of stand out.
    auto* best = new QScatterSeries;
    best->setName(QStringLiteral("样本内最好的设置"));
    best->setMarkerSize(14.0);
    auto* base = new QScatterSeries;
    base->setName(QStringLiteral("默认设置"));
    base->setMarkerSize(14.0);
    // The axes take in 0, where a setting neither beat nor trailed its categories.
    double lowestIn = 0.0;
    double highestIn = 0.0;
    double lowestOut = 0.0;
    double highestOut = 0.0;
    for (const SettingFigures& setting : comparison.ranked) {
        const std::optional<double>& in = setting.in.summary.meanExcess;
        const std::optional<double>& out = setting.out.summary.meanExcess;
        // A setting lacking either mean stays in the grid but is left off the chart.
        if (!in || !out)
            continue;
        // ranked is ordered by in-sample mean excess, so its first entry is the best in sample.
        // The base setting goes to its own series even when it ranks first.
        const bool bestInSample = &setting == &comparison.ranked.constFirst();
        (setting.isBase ? base : bestInSample ? best : settings)->append(*in, *out);
        lowestIn = std::min(lowestIn, *in);
        highestIn = std::max(highestIn, *in);
        lowestOut = std::min(lowestOut, *out);
        highestOut = std::max(highestOut, *out);
    }
    clearChart(m_scatterChart);
    // Both axes keep at least 0.5 on each side, so points near 0 are not drawn on an edge.
    QValueAxis* inAxis = valueAxis(lowestIn, highestIn, 0.5, QStringLiteral("%.1f"));
    inAxis->setTitleText(QStringLiteral("样本内平均超额(%)"));
    QValueAxis* outAxis = valueAxis(lowestOut, highestOut, 0.5, QStringLiteral("%.1f"));
    outAxis->setTitleText(QStringLiteral("样本外平均超额(%)"));
    m_scatterChart->addAxis(inAxis, Qt::AlignBottom);
    m_scatterChart->addAxis(outAxis, Qt::AlignLeft);
    for (QScatterSeries* series : {settings, best, base}) {
        m_scatterChart->addSeries(series);
        series->attachAxis(inAxis);
        series->attachAxis(outAxis);
    }

    // The command's closing lines: the rank correlation, the verdict and the default setting's place.
    const QStringList lines = BacktestCommand::comparisonLines(comparison);
    m_comparisonSummary->setText(
        QStringLiteral("共 %1 个设置，按样本内平均超额排列。\n").arg(comparison.ranked.size()) +
        lines.mid(lines.size() - 3).join(QLatin1Char('\n')));
    // The comparison tab is brought forward, since the run may have started while another tab was
    // shown.
    m_modes->setCurrentIndex(ComparisonMode);
}

void BacktestWindow::showFollow(const FollowResult& result)
{
    auto* picks = new QLineSeries;
    picks->setName(QStringLiteral("跟随入选基金"));
    auto* benchmark = new QLineSeries;
    benchmark->setName(QStringLiteral("基准 %1").arg(m_benchmark->text().trimmed()));
    auto* median = new QLineSeries;
    median->setName(QStringLiteral("同类中位数"));
    // The axis takes in the 1 the path starts from.
    double lowest = 1.0;
    double highest = 1.0;
    QStringList labels;
    for (const FollowDate& date : result.path) {
        // As in the growth chart, x is the date's position and label i names it.
        picks->append(labels.size(), date.value);
        benchmark->append(labels.size(), date.benchmark);
        median->append(labels.size(), date.median);
        lowest = std::min({lowest, date.value, date.benchmark, date.median});
        highest = std::max({highest, date.value, date.benchmark, date.median});
        labels.append(date.date.toString(Qt::ISODate));
    }
    clearChart(m_pathChart);
    showOnChart(m_pathChart, {picks, benchmark, median}, new DateAxis(labels),
                valueAxis(lowest, highest, 0.01, QStringLiteral("%.2f")));
    // The survivorship note stands above the tabs, for the path as for every backtest.
    m_followSummary->setText(BacktestCommand::followLine(result));
    // The follow tab is brought forward to show the result.
    m_modes->setCurrentIndex(FollowMode);
}
