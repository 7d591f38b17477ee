/*
 * Builds the four-four-three-three screening window: a left frame of period ticks, each with a 1/D
 * denominator box, plus category ticks and run, help and backtest buttons, beside a data-date bar
 * and a result grid. The constructor builds the controls and load shows the data date. The first
 * screening is run by a one-shot timer that showEvent starts on the first show. runScreening and
 * the backtest button both read the controls through choices(). runScreening passes them to
 * Rule4433 and hands the result to showResult, which picks what to show by outcome.
 */
#include "Screening4433Window.h"

#include "AppContext.h"
#include "BacktestWindow.h"
#include "FormNames.h"
#include "FundMenu.h"
#include "GridExport.h"
#include "Look.h"
#include "ScreenTable.h"
#include "ScreeningButton.h"
#include "StaleDataCheck.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One period row's design: the object name of its tick, its caption as a UTF-16 literal for
// QString::fromUtf16, and the object name of its denominator box.
struct PeriodDesign {
    const char* check;
    const char16_t* caption;
    const char* text;
};

// In the order of Rule4433::Period, top to bottom.
const std::array<PeriodDesign, Rule4433::PeriodCount> PeriodDesigns{{
    {"Check13", u"三年    前", "Text7"},
    {"Check1", u"两年    前", "Text1"},
    {"Check2", u"一年    前", "Text2"},
    {"Check3", u"半年    前", "Text3"},
    {"Check4", u"三个月  前", "Text4"},
    {"Check5", u"一个月  前", "Text5"},
    {"Check6", u"一周    前", "Text6"},
}};

// In the order of Rule4433::Category; the captions are the categories' names.
const std::array<const char*, Rule4433::CategoryCount> CategoryChecks{
    "Check7", "Check8", "Check9", "Check10", "Check11", "Check12",
};

// Creates a tick owned by parent, with a Latin-1 object name and its starting state.
QCheckBox* namedCheck(const char* objectName, const QString& caption, bool ticked, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(objectName));
    check->setChecked(ticked);
    return check;
}

// Labels start brown, and callers that want another colour call setLabelColor again afterwards.
// The object name is set only when one is given.
QLabel* colouredLabel(const QString& text, QWidget* parent, const char* objectName = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    setLabelColor(label, LabelBrown);
    return label;
}

const QString ResultCaption = QStringLiteral("四四三三筛选法----本次筛选结果");

} // namespace

// buildControls must come before load, which writes into the data-date label that buildControls
// creates.
Screening4433Window::Screening4433Window(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(FormName::Screening4433);
    setWindowTitle(QStringLiteral("四四三三筛选法"));
    applyWindowBackColor(this);
    buildControls();
    load();
}

void Screening4433Window::buildControls()
{
    QFrame* frame = buildChoiceFrame();
    QVBoxLayout* right = buildResultSide();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(right, 1);

    // This timer is one-shot with a 1 ms interval. Because showEvent starts it, the first
    // screening, with its possible stale-data question, runs from the event loop after the show
    // event has returned.
    m_firstRun = new QTimer(this);
    m_firstRun->setObjectName(QStringLiteral("Timer1"));
    m_firstRun->setInterval(1);
    m_firstRun->setSingleShot(true);
    connect(m_firstRun, &QTimer::timeout, this, &Screening4433Window::runScreening);
}

QFrame* Screening4433Window::buildChoiceFrame()
{
    const Rule4433::Choices initial = Rule4433::Choices::initial();
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    QGridLayout* periods = buildPeriods(initial, frame);
    QGridLayout* categories = buildCategories(initial, frame);
    QHBoxLayout* buttons = buildButtons(frame);

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(periods);
    frameLayout->addSpacing(8);
    frameLayout->addWidget(colouredLabel(QStringLiteral("筛选类型："), frame, "Label13"));
    frameLayout->addLayout(categories);
    frameLayout->addSpacing(8);
    frameLayout->addLayout(buttons);
    frameLayout->addStretch(1);
    return frame;
}

QGridLayout* Screening4433Window::buildPeriods(const Rule4433::Choices& initial, QFrame* frame)
{
    auto* periods = new QGridLayout;
    // p indexes PeriodDesigns, the two member arrays and initial.periods together, so all of them
    // must keep the order of Rule4433::Period.
    for (int p = 0; p < Rule4433::PeriodCount; ++p) {
        const PeriodDesign& design = PeriodDesigns[p];
        m_periodTicks[p] =
            namedCheck(design.check, QString::fromUtf16(design.caption), initial.periods[p].ticked, frame);
        m_denominators[p] = new QLineEdit(initial.periods[p].denominator, frame);
        m_denominators[p]->setObjectName(QString::fromLatin1(design.text));
        m_denominators[p]->setAlignment(Qt::AlignCenter);
        m_denominators[p]->setMaximumWidth(twipsToPixels(600));
        // The fraction 1/D: the numerator, the bar and the denominator box stacked.
        auto* fraction = new QVBoxLayout;
        fraction->setSpacing(0);
        fraction->addWidget(colouredLabel(QStringLiteral("1"), frame), 0, Qt::AlignHCenter);
        fraction->addWidget(colouredLabel(QStringLiteral("——"), frame), 0, Qt::AlignHCenter);
        fraction->addWidget(m_denominators[p], 0, Qt::AlignHCenter);
        periods->addWidget(m_periodTicks[p], p, 0);
        periods->addLayout(fraction, p, 1);
    }
    return periods;
}

QGridLayout* Screening4433Window::buildCategories(const Rule4433::Choices& initial, QFrame* frame)
{
    auto* categories = new QGridLayout;
    for (int c = 0; c < Rule4433::CategoryCount; ++c) {
        // The category is the cast index, so CategoryChecks and the tick array follow the order of
        // Rule4433::Category.
        m_categoryTicks[c] =
            namedCheck(CategoryChecks[c], Rule4433::categoryName(Rule4433::Category(c)), initial.categories[c], frame);
        // Two categories go to a row: c / 2 gives the row and c % 2 the column, so c = 5 lands in
        // row 2, column 1.
        categories->addWidget(m_categoryTicks[c], c / 2, c % 2);
    }
    return categories;
}

QHBoxLayout* Screening4433Window::buildButtons(QFrame* frame)
{
    // The run button is connected to the same runScreening that the first-show timer calls.
    auto* run = screeningButton("Command1", QStyle::SP_MediaPlay, QStringLiteral("开始筛选"), frame);
    connect(run, &QPushButton::clicked, this, &Screening4433Window::runScreening);
    auto* help = screeningButton("Command2", QStyle::SP_DialogHelpButton, QStringLiteral("四四三三筛选法说明"), frame);
    connect(help, &QPushButton::clicked, this, &Screening4433Window::openHelpPage);
    auto* backtest = new QPushButton(BacktestButtonCaption, frame);
    backtest->setObjectName(QStringLiteral("Command3"));
    // choices() is read when the button is clicked, so the backtest gets the current ticks and
    // denominators even if they have not been screened.
    connect(backtest, &QPushButton::clicked, this, [this] {
        BacktestRule rule;
        rule.kind = BacktestRule::Kind::Rule4433;
        rule.choices = choices();
        openBacktest(m_context, rule);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(help);
    buttons->addWidget(backtest);
    return buttons;
}

QVBoxLayout* Screening4433Window::buildResultSide()
{
    // The label starts empty, and load and runScreening fill it. Both date labels are recoloured
    // orange over the brown that colouredLabel gives.
    m_dataDate = colouredLabel(QString(), this, "Label17");
    setLabelColor(m_dataDate, LabelOrange);
    auto* label16 = colouredLabel(QStringLiteral("最新汇总评级日期"), this, "Label16");
    setLabelColor(label16, LabelOrange);
    auto* dateBar = new QHBoxLayout;
    dateBar->addStretch(1);
    dateBar->addWidget(label16);
    dateBar->addWidget(m_dataDate);

    // The fund menu gets a window separator and the reopen entry before it serves the grid, and
    // the grid shares m_sortState.
    m_menu = new FundMenu(m_context, ScreeningFundEntries, this);
    m_menu->addWindowSeparator();
    m_menu->addReopenEntry();
    m_grid = new ResultGrid(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_grid->setSortState(&m_sortState);
    addExportAction(m_grid, m_context.prompt);
    m_menu->serve(m_grid);

    auto* right = new QVBoxLayout;
    right->addLayout(dateBar);
    right->addWidget(m_grid, 1);
    return right;
}

void Screening4433Window::load()
{
    // Without a database, load returns and leaves the label empty.
    auto db = m_context.openDatabase();
    if (!db)
        return;
    if (const std::optional<StaleDataCheck> dataDate = readDataDate(*db))
        m_dataDate->setText(dataDate->dateText());
}

std::optional<StaleDataCheck> Screening4433Window::readDataDate(Database& db) const
{
    StaleDataCheck dataDate;
    if (!dataDate.read(db)) {
        m_context.prompt.notice(dataDate.errorString());
        return std::nullopt;
    }
    return dataDate;
}

void Screening4433Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_shown makes only the first show start the timer, so later shows do not screen again.
    if (!m_shown) {
        m_shown = true;
        m_firstRun->start();
    }
}

Rule4433::Choices Screening4433Window::choices() const
{
    Rule4433::Choices choices;
    for (int p = 0; p < Rule4433::PeriodCount; ++p)
        choices.periods[p] = {m_periodTicks[p]->isChecked(), m_denominators[p]->text()};
    for (int c = 0; c < Rule4433::CategoryCount; ++c)
        choices.categories[c] = m_categoryTicks[c]->isChecked();
    return choices;
}

void Screening4433Window::runScreening()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    const std::optional<StaleDataCheck> dataDate = readDataDate(*db);
    if (!dataDate)
        return;
    // The label is updated only when the data-date read found a row.
    if (dataDate->hasRow())
        m_dataDate->setText(dataDate->dateText());
    // Stale data is checked against today's date, and declining the question stops the run before
    // any screening.
    if (dataDate->isStale(QDate::currentDate()) && !m_context.prompt.question(StaleDataCheck::question()))
        return;

    Rule4433 rule(*db);
    const auto result = rule.run(choices());
    // An empty result means the rule failed, so its error text is shown instead of a grid.
    if (!result) {
        m_context.prompt.notice(rule.errorString());
        return;
    }
    showResult(*result);
    // The title changes after every result that reaches showResult, whatever its outcome.
    setWindowTitle(ResultCaption);
    // Watch-list rows are coloured after the grid is filled, and a failure there only adds a
    // notice.
    if (!setRowColorWatchList(m_grid, *db))
        m_context.prompt.notice(db->errorString());
}

void Screening4433Window::showResult(const Rule4433::Result& result)
{
    switch (result.outcome) {
    case Rule4433::Outcome::BadDenominator:
        m_context.prompt.notice(QStringLiteral("输入的分母不符合要求!"));
        break;
    case Rule4433::Outcome::TooFewFunds:
        // TooFewFunds shows nothing and leaves the grid as it was.
        break;
    case Rule4433::Outcome::NoFund:
        m_context.prompt.notice(QStringLiteral("没有符合条件的基金!"));
        // NoFund empties the grid's texts so the previous result is not left showing.
        m_grid->resultModel()->clearTexts();
        break;
    case Rule4433::Outcome::Found:
        fillResultGrid(m_grid, result.funds, ScreenTable::SerialHeader);
        m_grid->setColumnWidthTwips(2, 1800);
        m_grid->setColumnWidthTwips(3, 1000);
        // The grid's first column is the serial number.
        m_grid->setColumnWidthTwips(ScreenTable::rule4433HiddenColumn(result.funds) + 1, 0);
        m_grid->setCurrentGridRow(0);
        break;
    }
}

void Screening4433Window::openHelpPage()
{
    // The help page is a local file under the resource path, and a failure to open it names that
    // path in the notice.
    const QString page = m_context.settings.resourcePath(QStringLiteral("sisisansan.htm"));
    if (!m_context.desktop.openUrl(QUrl::fromLocalFile(page)))
        m_context.prompt.notice(QStringLiteral("无法打开说明页面：") + page);
}
