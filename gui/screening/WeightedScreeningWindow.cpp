/*
 * Builds the weighted screening window: a top bar of category, formula and count combos with run,
 * formula-editor and backtest buttons and the data date, then a ranking grid, a short-history bar
 * with code and name boxes, and a short-history grid. The constructor builds the controls, lets
 * load fill the formula list and data date, and then screens at once. runScreening reads the three
 * combos, runs WeightedScreening and fills each grid that got rows. Pressing a ranking row copies
 * its code and name into the boxes.
 */
#include "WeightedScreeningWindow.h"

#include "AppContext.h"
#include "BacktestWindow.h"
#include "FormNames.h"
#include "FormulaLookup.h"
#include "FormulaStore.h"
#include "FundMenu.h"
#include "GridExport.h"
#include "Look.h"
#include "ScreenTable.h"
#include "ScreeningButton.h"
#include "StaleDataCheck.h"
#include "WeightedScreening.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel* namedLabel(const char* objectName, const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    setLabelColor(label, color);
    return label;
}

// The combo is editable but uses NoInsert, so typed text is never added as an item. The text is
// set after the items, so it may be a name not in the list, as DefaultFormulaName is before load
// fills the list.
QComboBox* namedCombo(const char* objectName, const QStringList& items, const QString& text, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(objectName));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setEditText(text);
    return combo;
}

ResultGrid* namedGrid(const char* objectName, QWidget* parent)
{
    auto* grid = new ResultGrid(parent);
    grid->setObjectName(QString::fromLatin1(objectName));
    return grid;
}

// Both grids use this: column 2 is widened to 1800 twips and the first data row is made current.
void fillScreeningGrid(ResultGrid* grid, const QueryResult& rows, const QString& serialHeader)
{
    fillResultGrid(grid, rows, serialHeader);
    grid->setColumnWidthTwips(2, 1800);
    grid->setCurrentGridRow(0);
}

} // namespace

WeightedScreeningWindow::WeightedScreeningWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(FormName::WeightedScreening);
    setWindowTitle(QStringLiteral("加权筛选法"));
    applyWindowBackColor(this);
    buildControls();
    load();
    // Screening runs in the constructor, so the first screening and any stale-data question come
    // before the window is shown.
    runScreening();
}

void WeightedScreeningWindow::buildControls()
{
    m_category = namedCombo("Combo1",
                            {WeightedScreening::EveryCategory, QStringLiteral("选开放基金"),
                             QStringLiteral("选封闭基金"), QStringLiteral("选债券基金"), QStringLiteral("选货币基金")},
                            WeightedScreening::EveryCategory, this);
    m_formula = namedCombo("Combo2", {}, DefaultFormulaName, this);
    m_formula->setMinimumContentsLength(12);
    QStringList counts;
    // Counts 1 to 15 are two-digit and zero-padded, so 7 becomes "07", followed by 20 to 50 in
    // tens. The starting text is InitialCount, unpadded.
    for (int n = 1; n <= 15; ++n)
        counts.append(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    counts << QStringLiteral("20") << QStringLiteral("30") << QStringLiteral("40") << QStringLiteral("50");
    m_count = namedCombo("Combo3", counts, QString::number(WeightedScreening::InitialCount), this);

    auto* run = screeningButton("Command2", QStyle::SP_MediaPlay, QStringLiteral("开始筛选"), this);
    connect(run, &QPushButton::clicked, this, &WeightedScreeningWindow::runScreening);
    auto* edit = screeningButton("Command1", QStyle::SP_FileDialogDetailedView, QStringLiteral("编辑筛选公式"), this);
    // The formula editor is opened through the host, with no fund.
    connect(edit, &QPushButton::clicked, this, [this] { m_context.host.showForm(FormName::FormulaEditor, NoFund); });

    auto* backtest = new QPushButton(BacktestButtonCaption, this);
    backtest->setObjectName(QStringLiteral("Command3"));
    connect(backtest, &QPushButton::clicked, this, &WeightedScreeningWindow::openBacktestOfFormula);

    m_dataDate = namedLabel("Label17", QStringLiteral("最新评级日期"), LabelOrange, this);
    m_period = namedLabel("Label3", QStringLiteral("两年"), Qt::red, this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Text1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text2"));

    m_menu = new FundMenu(m_context, ScreeningFundEntries, this);
    m_menu->addWindowSeparator();
    m_menu->addReopenEntry();
    m_ranking = namedGrid("MSHFlexGrid1", this);
    m_shortHistory = namedGrid("MSHFlexGrid2", this);
    // Both grids pick the name too: adding a fund from the short-history grid would otherwise store the
    // name of an earlier pick under this fund's code.
    for (ResultGrid* grid : {m_ranking, m_shortHistory}) {
        grid->setSortState(&m_sortState);
        addExportAction(grid, m_context.prompt);
        m_menu->serve(grid);
    }
    // Only the ranking grid feeds the code and name boxes.
    connect(m_ranking, &ResultGrid::pressedOnRow, this, &WeightedScreeningWindow::copyPressedRow);

    auto* topBar = new QHBoxLayout;
    topBar->addWidget(namedLabel("Label7", QStringLiteral("类别选择"), LabelOrange, this));
    topBar->addWidget(m_category);
    topBar->addSpacing(12);
    topBar->addWidget(namedLabel("Label8", QStringLiteral("选择筛选方案"), LabelOrange, this));
    topBar->addWidget(m_formula);
    topBar->addSpacing(12);
    topBar->addWidget(namedLabel("Label9", QStringLiteral("取前"), LabelOrange, this));
    topBar->addWidget(m_count);
    topBar->addWidget(namedLabel("Label1", QStringLiteral("名"), LabelOrange, this));
    topBar->addSpacing(12);
    topBar->addWidget(run);
    topBar->addWidget(edit);
    topBar->addWidget(backtest);
    topBar->addStretch(1);
    topBar->addWidget(namedLabel("Label16", QStringLiteral("最新汇总评级日期"), LabelOrange, this));
    topBar->addWidget(m_dataDate);

    auto* shortHistoryBar = new QHBoxLayout;
    shortHistoryBar->addWidget(namedLabel("Label2", QStringLiteral("下列基金历史数据不够"), LabelBrown, this));
    shortHistoryBar->addWidget(m_period);
    shortHistoryBar->addWidget(
        namedLabel("Label4", QStringLiteral("(可在编辑筛选公式面板重选时间参数)"), LabelBrown, this));
    shortHistoryBar->addStretch(1);
    shortHistoryBar->addWidget(namedLabel("Label6", QStringLiteral("基金代码:"), LabelBrown, this));
    shortHistoryBar->addWidget(m_code);
    shortHistoryBar->addWidget(namedLabel("Label5", QStringLiteral("基金简称:"), LabelBrown, this));
    shortHistoryBar->addWidget(m_name);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topBar);
    layout->addWidget(m_ranking, 1);
    layout->addLayout(shortHistoryBar);
    layout->addWidget(m_shortHistory, 1);
}

void WeightedScreeningWindow::openBacktestOfFormula()
{
    BacktestRule rule;
    rule.kind = BacktestRule::Kind::Weighted;
    rule.formulaName = m_formula->currentText().trimmed();
    rule.category = m_category->currentText().trimmed();
    // countFromText gives a qint64, and clamping it to 1 through BacktestRule::MaximumTop before
    // the int cast keeps top in range: a count parsed as 0 becomes 1.
    rule.top =
        int(std::clamp<qint64>(WeightedScreening::countFromText(m_count->currentText()), 1, BacktestRule::MaximumTop));
    auto db = m_context.openDatabase();
    if (!db)
        return;
    FormulaStore formulas(*db);
    // The weights are looked up at this point. An unknown name or a read failure has already been
    // told to the user, and no backtest opens.
    const std::optional<FormulaWeights> weights = findFormulaOrTell(formulas, rule.formulaName, m_context.prompt);
    if (!weights)
        return;
    rule.weights = *weights;
    openBacktest(m_context, rule);
}

void WeightedScreeningWindow::load()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    FormulaStore formulas(*db);
    const auto names = formulas.names();
    // startingName is read only if names succeeded, and the data date only if both did, through
    // the short-circuit below.
    const auto starting = names ? formulas.startingName() : std::nullopt;
    StaleDataCheck dataDate;
    if (!names || !starting || !dataDate.read(*db)) {
        // If the names and starting name were read, the failure was the data date, so its error is
        // shown; otherwise the store's error is shown. Any failure leaves the combo as built.
        m_context.prompt.notice(names && starting ? dataDate.errorString() : formulas.errorString());
        return;
    }
    // Clearing first keeps a reload from duplicating names. The edit text is set after addItems
    // because addItems makes the first item current in an empty combo, which would otherwise show
    // the first name.
    m_formula->clear();
    m_formula->addItems(*names);
    m_formula->setEditText(*starting);
    if (dataDate.hasRow())
        m_dataDate->setText(dataDate.dateText());
}

void WeightedScreeningWindow::runScreening()
{
    const QString formulaName = m_formula->currentText().trimmed();
    const qint64 count = WeightedScreening::countFromText(m_count->currentText());
    const QString category = m_category->currentText().trimmed();

    auto db = m_context.openDatabase();
    if (!db)
        return;
    StaleDataCheck dataDate;
    if (!dataDate.read(*db)) {
        m_context.prompt.notice(dataDate.errorString());
        return;
    }
    // Declining the stale-data question ends the run before any screening.
    if (dataDate.isStale(QDate::currentDate()) && !m_context.prompt.question(StaleDataCheck::question()))
        return;

    WeightedScreening screening(*db);
    // FormulaNotFound gets the same message that findFormulaOrTell gives, and Failed shows the
    // screening's own error.
    switch (screening.run(formulaName, count, category)) {
    case WeightedScreening::Status::FormulaNotFound:
        m_context.prompt.notice(QStringLiteral("筛选方案名称错误,请重新选择!"));
        return;
    case WeightedScreening::Status::Failed:
        m_context.prompt.notice(screening.errorString());
        return;
    case WeightedScreening::Status::Done:
        break;
    }
    // The database is closed once screening is done, and the rows shown below come from
    // screening.result().
    db->close();

    const WeightedScreening::Result& result = screening.result();
    // An empty list leaves that grid's earlier rows in place. The ranking grid uses the ranking
    // serial header.
    if (!result.ranking.isEmpty())
        fillScreeningGrid(m_ranking, result.ranking, ScreenTable::RankingSerialHeader);
    if (!result.shortHistory.isEmpty())
        fillScreeningGrid(m_shortHistory, result.shortHistory, ScreenTable::SerialHeader);
    // The period label is updated on every finished run, even when both lists are empty.
    m_period->setText(result.periodText);
    // A non-empty notRemembered message is shown last, after the grids already hold the new
    // results.
    if (!result.notRemembered.isEmpty())
        m_context.prompt.notice(result.notRemembered);
}

void WeightedScreeningWindow::copyPressedRow(int gridRow)
{
    // Columns 1 and 2 of the pressed ranking row fill the code and name boxes.
    m_code->setText(m_ranking->text(gridRow, 1));
    m_name->setText(m_ranking->text(gridRow, 2));
}
