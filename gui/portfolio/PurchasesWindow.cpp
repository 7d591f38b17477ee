/*
 * Runs the purchases window: a grid of stored purchase records, a profit calculator laid out as
 * its formula, and a record line with code, name, date and the calculate and save buttons. Records
 * are read through PurchaseBook into both m_records and the grid. A pick in the grid sets
 * m_selectedPurchaseId, and copying that record into the calculator sets m_filledFrom, which
 * save() passes to savingOf to choose between changing that record and adding a new purchase. Each
 * successful save or delete reloads the list and asks the host to reload the holdings window.
 * Every database action opens its own connection.
 */
#include "PurchasesWindow.h"

#include "AppContext.h"
#include "DropDownComboBox.h"
#include "FormNames.h"
#include "FundMenu.h"
#include "GridExport.h"
#include "Look.h"
#include "ProfitCalculator.h"
#include "PurchaseBook.h"
#include "PurchaseChange.h"
#include "PurchaseDate.h"
#include "ValueText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The object name is set only when one is given; every label is orange.
QLabel* makeLabel(const QString& text, QWidget* parent, const QString& name = QString())
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    setLabelColor(label, LabelOrange);
    return label;
}

// The calculator's controls keep their design widths, so the window fits its design size.
QLineEdit* makeBox(const QString& name, int widthTwips, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFixedWidth(twipsToPixels(widthTwips));
    return box;
}

// An editable combo that never adds typed text to its list, so the list stays the one given in
// `items`.
DropDownComboBox* makeDateBox(const QString& name, int widthTwips, const QStringList& items, const QString& text,
                              QWidget* parent)
{
    auto* box = new DropDownComboBox(parent);
    box->setObjectName(name);
    box->setFixedWidth(twipsToPixels(widthTwips));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "1" into "10". What was typed stays, and once typing ends a
    // number that the list holds is taken from the list ("1" becomes "01").
    box->setCompleter(nullptr);
    // A text that is not a number, or a number no item has, stays as typed; the first item with an
    // equal value wins. The day box starts with no items, so nothing matches there until
    // fillDayList runs.
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, [box] {
        bool typedNumber = false;
        const int typed = box->currentText().trimmed().toInt(&typedNumber);
        for (int i = 0; typedNumber && i < box->count(); ++i) {
            if (box->itemText(i).toInt() == typed) {
                box->setCurrentIndex(i);
                return;
            }
        }
    });
    box->addItems(items);
    // No item is selected, so the box shows `text` even when the list holds no such entry.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    return box;
}

} // namespace

// m_copiesFirstRecord starts false only when the window is opened for no fund, as from the main
// menu.
PurchasesWindow::PurchasesWindow(AppContext& context, const FundRef& openedFor, QDate today, QWidget* parent)
    : QWidget(parent), m_context(context), m_grid(new ResultGrid(this)),
      m_menu(new FundMenu(
          context, {FundMenu::Entry::ViewProfile, FundMenu::Entry::Separator, FundMenu::Entry::AddToWatchList}, this)),
      m_amount(makeBox(QStringLiteral("Text1"), 1000, this)),
      m_subscriptionFee(makeBox(QStringLiteral("Text2"), 1000, this)),
      m_buyValue(makeBox(QStringLiteral("Text3"), 1000, this)),
      m_sellValue(makeBox(QStringLiteral("Text4"), 1000, this)),
      m_redemptionFee(makeBox(QStringLiteral("Text5"), 1000, this)),
      m_amountAgain(makeBox(QStringLiteral("Text6"), 1000, this)),
      m_profit(makeBox(QStringLiteral("Text7"), 1000, this)), m_code(makeBox(QStringLiteral("Text8"), 1000, this)),
      m_name(makeBox(QStringLiteral("Text9"), 1800, this)),
      m_year(makeDateBox(QStringLiteral("Combo1"), 1000, purchaseYearList(today), dateBoxTexts(today).year, this)),
      m_month(makeDateBox(QStringLiteral("Combo2"), 800, purchaseMonthList(), dateBoxTexts(today).month, this)),
      m_day(makeDateBox(QStringLiteral("Combo3"), 800, {}, dateBoxTexts(today).day, this)),
      m_copiesFirstRecord(!openedFor.isEmpty())
{
    setObjectName(FormName::Purchases);
    setWindowTitle(QStringLiteral("购买基金管理"));
    applyWindowBackColor(this);
    resize(twipsToPixels(11910), twipsToPixels(8085));
    // The list is read last, once the grid has its sort state, export entry and pick columns.
    addMenuEntries();
    setUpGrid();
    QGridLayout* formula = buildFormula();
    QHBoxLayout* record = buildRecordLine();
    layOut(formula, record);
    reloadList();
}

void PurchasesWindow::addMenuEntries()
{
    using Place = FundMenu::Place;
    // With these and the constructor's entries, the menu reads: 显示于计算公式, 从已购基金删除, separator,
    // 查看基金概况, separator, 加入自选基金, 刷新, 持仓收益.
    QAction* copyIn = m_menu->addWindowEntry("kkxianshi", QStringLiteral("显示于计算公式"), Place::BeforeFundEntries);
    QAction* remove =
        m_menu->addWindowEntry("yigoushanchu", QStringLiteral("从已购基金删除"), Place::BeforeFundEntries);
    // Both act on the picked record: a row naming no fund must not act on an earlier pick.
    markFundAction(copyIn);
    markFundAction(remove);
    connect(copyIn, &QAction::triggered, this, &PurchasesWindow::copySelectedIntoCalculator);
    connect(remove, &QAction::triggered, this, &PurchasesWindow::removeSelected);
    m_menu->addWindowSeparator(Place::BeforeFundEntries);
    // This 刷新 rereads the list in place; it does not replace the window.
    connect(m_menu->addWindowEntry("kkshuaxikj", QStringLiteral("刷新")), &QAction::triggered, this,
            &PurchasesWindow::reloadList);
    connect(m_menu->addWindowEntry("kkchicang", HoldingsCaption), &QAction::triggered, this,
            [this] { m_context.host.openForm(FormName::Holdings, NoFund); });
}

void PurchasesWindow::setUpGrid()
{
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_grid->setSortState(&m_sortState);
    // Added before serve(), so the chart entry comes after the export.
    addExportAction(m_grid, m_context.prompt);
    // The fund these columns yield carries the row's purchase id, read by the handler below.
    m_menu->serve(m_grid, PickColumns{3, 4, 1});
    connect(m_grid, &ResultGrid::fundPicked, this, [this](const FundRef& fund) {
        // Any pick turns on copying the first record at later reloads, also for a window opened
        // from the main menu.
        m_selectedPurchaseId = fund.purchaseId;
        m_copiesFirstRecord = true;
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { pickDoubleClickedRow(index.row() + 1); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { copySelectedIntoCalculator(); });
}

QGridLayout* PurchasesWindow::buildFormula()
{
    m_buyValue->setToolTip(QStringLiteral("购买日累计净值"));
    m_sellValue->setToolTip(QStringLiteral("赎回日累计净值"));
    QFont bold = m_profit->font();
    bold.setBold(true);
    m_profit->setFont(bold);
    // Wide enough for any profit or loss under 100 million yuan.
    const int profitWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("-99999999.99")) + 12;
    // The fixed width never drops below the box's own minimum.
    m_profit->setFixedWidth(std::max(m_profit->minimumWidth(), profitWidth));

    // The calculator reads as the formula: captions above the boxes, the operators between them.
    auto* formula = new QGridLayout;
    // Seven boxes, six operators: box i sits in column 2i and operator i in column 2i+1, so row 1
    // reads amount ×(1- fee %)÷ buy value × sell value ×(1- fee %)- amount = profit, with nothing
    // after the profit box.
    const QList<std::pair<QLineEdit*, QString>> blanks = {
        {m_amount, QStringLiteral("购买总金额")},       {m_subscriptionFee, QStringLiteral("申购费率")},
        {m_buyValue, QStringLiteral("购买日累计净值")}, {m_sellValue, QStringLiteral("赎回日累计净值")},
        {m_redemptionFee, QStringLiteral("赎回费率")},  {m_amountAgain, QStringLiteral("购买总金额")},
        {m_profit, QStringLiteral("我的纯收益")}};
    const QStringList operators = {QStringLiteral("×(1-"), QStringLiteral("%)÷"), QStringLiteral("×"),
                                   QStringLiteral("×(1-"), QStringLiteral("%)-"), QStringLiteral("=")};
    for (int i = 0; i < blanks.size(); ++i) {
        formula->addWidget(makeLabel(blanks.at(i).second, this), 0, 2 * i, Qt::AlignCenter);
        formula->addWidget(blanks.at(i).first, 1, 2 * i);
        if (i < operators.size())
            formula->addWidget(makeLabel(operators.at(i), this), 1, 2 * i + 1);
    }
    return formula;
}

QHBoxLayout* PurchasesWindow::buildRecordLine()
{
    // textChanged also fires on setText, so filling the code box from code looks the name up too,
    // and each change opens the database.
    connect(m_code, &QLineEdit::textChanged, this, &PurchasesWindow::lookUpName);
    // The day list is built when it pops up, from whatever the month box holds then.
    connect(m_day, &DropDownComboBox::aboutToShowPopup, this, &PurchasesWindow::fillDayList);
    // activated fires only when the user picks a month from the list, not when one is typed.
    connect(m_month, &QComboBox::activated, this, &PurchasesWindow::clampDay);

    auto* calculateButton = new QPushButton(QStringLiteral("计算"), this);
    calculateButton->setObjectName(QStringLiteral("Command9"));
    calculateButton->setFixedWidth(twipsToPixels(900));
    connect(calculateButton, &QPushButton::clicked, this, &PurchasesWindow::calculate);
    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("Command1"));
    saveButton->setFixedWidth(twipsToPixels(900));
    connect(saveButton, &QPushButton::clicked, this, &PurchasesWindow::save);

    auto* record = new QHBoxLayout;
    record->addWidget(makeLabel(QStringLiteral("基金代码"), this));
    record->addWidget(m_code);
    record->addWidget(makeLabel(QStringLiteral("基金名称"), this));
    record->addWidget(m_name);
    record->addSpacing(12);
    record->addWidget(makeLabel(QStringLiteral("购买日期"), this));
    record->addWidget(m_year);
    record->addWidget(makeLabel(QStringLiteral("年"), this));
    record->addWidget(m_month);
    record->addWidget(makeLabel(QStringLiteral("月"), this));
    record->addWidget(m_day);
    record->addWidget(makeLabel(QStringLiteral("日"), this));
    record->addStretch(1);
    record->addWidget(calculateButton);
    record->addWidget(saveButton);
    return record;
}

void PurchasesWindow::layOut(QGridLayout* formula, QHBoxLayout* record)
{
    auto* holdingsButton = new QPushButton(HoldingsCaption, this);
    holdingsButton->setObjectName(QStringLiteral("Command10"));
    connect(holdingsButton, &QPushButton::clicked, this,
            [this] { m_context.host.openForm(FormName::Holdings, NoFund); });
    auto* note = makeLabel(
        QStringLiteral(
            "    说明：表中右键菜单'显示于计算公式'或双击，公式中自动填入表中数据。计算前请自己查询购买总金额、"
            "购买日累计净值、赎回日累计净值、申购费率、赎回费率，填入公式"),
        this, QStringLiteral("Label18"));
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    // The holdings button sits on the caption's line, where it leaves the record line its design width.
    auto* caption = new QHBoxLayout;
    caption->addWidget(
        makeLabel(QStringLiteral("请把购买基金的信息填完整再计算并保存："), this, QStringLiteral("Label1")));
    caption->addStretch(1);
    caption->addWidget(holdingsButton);
    layout->addLayout(caption);
    layout->addLayout(formula);
    layout->addLayout(record);
    layout->addWidget(note);
}

// When the database cannot be opened or read, the grid and m_records keep what they showed before.
void PurchasesWindow::reloadList()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    PurchaseBook book(*db);
    const auto rows = book.rows();
    if (!rows) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    db->close();
    m_records = *rows;
    // An empty list only clears the texts; m_selectedPurchaseId keeps its earlier value.
    if (rows->isEmpty()) {
        m_grid->resultModel()->clearTexts();
    } else {
        fillResultGrid(m_grid, *rows);
        m_grid->setColumnWidthTwips(1, 500);
        m_grid->setColumnWidthTwips(4, 1500);
        m_grid->setColumnWidthTwips(5, 1200);
        m_grid->setColumnWidthTwips(8, 1200);
        m_grid->setColumnWidthTwips(9, 1200);
        m_grid->setCurrentGridRow(0);
        // The first record's id is read back from the grid text of its row, column 1, as the
        // record the menu acts on until a row is picked.
        m_selectedPurchaseId = qint64(leadingNumber(m_grid->text(1, 1)));
    }
    if (m_copiesFirstRecord)
        copySelectedIntoCalculator();
}

// A fund added from elsewhere turns copying on; an empty fund leaves it as it was.
void PurchasesWindow::showAdded(const FundRef& fund)
{
    if (!fund.isEmpty())
        m_copiesFirstRecord = true;
    reloadList();
}

CalculatorTexts PurchasesWindow::calculatorTexts() const
{
    // Positional: the order must match the fields of CalculatorTexts.
    return {m_amount->text(),        m_subscriptionFee->text(), m_buyValue->text(),     m_sellValue->text(),
            m_redemptionFee->text(), m_amountAgain->text(),     m_profit->text(),       m_code->text(),
            m_name->text(),          m_year->currentText(),     m_month->currentText(), m_day->currentText()};
}

void PurchasesWindow::showInCalculator(const CalculatorTexts& texts)
{
    m_amount->setText(texts.amount);
    m_subscriptionFee->setText(texts.subscriptionFee);
    m_buyValue->setText(texts.buyValue);
    m_sellValue->setText(texts.sellValue);
    m_redemptionFee->setText(texts.redemptionFee);
    m_amountAgain->setText(texts.amountAgain);
    m_profit->setText(texts.profit);
    // The code box looks its name up as it changes; the record's own name is put in afterwards and wins.
    m_code->setText(texts.code);
    m_name->setText(texts.name);
    m_year->setEditText(texts.year);
    m_month->setEditText(texts.month);
    m_day->setEditText(texts.day);
}

// When no texts come back, the calculator and m_filledFrom stay as they were; a successful copy
// marks the calculator as filled from that record.
void PurchasesWindow::copySelectedIntoCalculator()
{
    const qint64 purchaseId = m_selectedPurchaseId;
    const auto texts = copyPurchaseIntoCalculator(calculatorTexts(), m_records, purchaseId);
    if (!texts)
        return;
    showInCalculator(*texts);
    m_filledFrom = purchaseId;
}

void PurchasesWindow::pickDoubleClickedRow(int gridRow)
{
    // The row is made current and picked before the copy, so the copy reads the double-clicked
    // row's pick.
    m_grid->setCurrentGridRow(gridRow);
    m_grid->pickFund(gridRow);
    copySelectedIntoCalculator();
}

void PurchasesWindow::calculate()
{
    // Only the profit box changes; any other box keeps what was typed.
    const ProfitOutcome outcome = calculateProfit(ProfitInput::fromTexts(calculatorTexts()));
    if (!outcome.computed) {
        m_context.prompt.notice(outcome.refusal);
        return;
    }
    m_profit->setText(profitText(outcome.profit));
}

// The outcome of savingOf chooses the path: UpdateRecord changes the copied-in record, AddPurchase
// inserts, and any other outcome inserts only after the user agrees.
void PurchasesWindow::save()
{
    QString refusal;
    const auto record = PurchaseRecord::fromCalculator(calculatorTexts(), &refusal);
    if (!record) {
        m_context.prompt.notice(refusal);
        return;
    }
    auto db = m_context.openDatabase();
    if (!db)
        return;
    PurchaseBook book(*db);
    const std::optional<PurchaseSaving> saving = book.savingOf(record->code, m_filledFrom);
    if (!saving) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    if (*saving == PurchaseSaving::UpdateRecord) {
        // The change is dated by the clock at save time, not by the window's `today`.
        PurchaseChange change(*db, QDate::currentDate());
        if (change.update(*m_filledFrom, *record) != PurchaseChange::Outcome::Done) {
            // After a refused change the list is read again, so the grid shows what is stored.
            m_context.prompt.notice(change.message());
            db->close();
            reloadList();
            return;
        }
    } else if (*saving == PurchaseSaving::AddPurchase ||
               m_context.prompt.question(QStringLiteral("该代码在购买列表中不存在，添加吗？"))) {
        if (!book.insert(*record)) {
            m_context.prompt.notice(book.errorString());
            return;
        }
        // Typed figures saved again are another purchase: a user entering purchases one after the other
        // must never lose the one saved before. A record is changed only once it was copied in.
        m_filledFrom.reset();
    }
    db->close();
    m_context.prompt.notice(QStringLiteral("保存完毕。"));
    reloadList();
    // The holdings window values the purchases, so it is reloaded after every saved change.
    m_context.host.reloadForm(FormName::Holdings, NoFund);
}

void PurchasesWindow::removeSelected()
{
    // Acts on m_selectedPurchaseId: the row picked last, else the first record of the last reload.
    if (!m_context.prompt.question(QStringLiteral("确实要删除吗?")))
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    PurchaseChange change(*db, QDate::currentDate());
    if (change.remove(m_selectedPurchaseId) != PurchaseChange::Outcome::Done) {
        m_context.prompt.notice(change.message());
        return;
    }
    db->close();
    reloadList();
    m_context.host.reloadForm(FormName::Holdings, NoFund);
}

// Runs on every change of the code box; when no name is found and there is no error, the name box
// keeps its text.
void PurchasesWindow::lookUpName()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    PurchaseBook book(*db);
    const auto name = book.fundName(m_code->text().trimmed());
    if (name)
        m_name->setText(*name);
    else if (!book.errorString().isEmpty())
        m_context.prompt.notice(book.errorString());
}

void PurchasesWindow::fillDayList()
{
    // clear() drops the edit text, so the day is kept aside and put back with no item selected.
    const QString day = m_day->currentText();
    m_day->clear();
    m_day->addItems(dayListForMonth(m_month->currentText()));
    m_day->setCurrentIndex(-1);
    m_day->setEditText(day);
}

void PurchasesWindow::clampDay()
{
    // The day text is replaced by what clampDayForMonth returns for the current month and day
    // texts.
    m_day->setEditText(clampDayForMonth(m_month->currentText(), m_day->currentText()));
}
