/*
 * The window reads the plans again after each change and whenever the background history fetch
 * ends. reload reads the ledger and starts fetching stale histories, for planned funds only. It
 * then fills the grid with plansTable, over holdings valued today. addPlan, endPlan and removePlan
 * each open the database, call LedgerBook and close it, then call changed, which reloads both this
 * window and the holdings window. fillDays keeps the day combo in step with the chosen frequency.
 */
#include "PlanWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "HistoryRefresh.h"
#include "Holdings.h"
#include "HoldingsTable.h"
#include "LedgerBook.h"
#include "LedgerRead.h"
#include "LedgerReader.h"
#include "Look.h"
#include "PurchaseBook.h"
#include "ValueText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A date box that starts at today, pops up a calendar and shows the date as year-month-day.
QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* box = new QDateEdit(QDate::currentDate(), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

} // namespace

PlanWindow::PlanWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_grid(new ResultGrid(this)), m_code(new QLineEdit(this)),
      m_name(new QLineEdit(this)), m_amount(new QLineEdit(this)), m_frequency(new QComboBox(this)),
      m_day(new QComboBox(this)), m_start(dateBox(this, "DTPicker1")),
      m_hasEnd(new QCheckBox(QStringLiteral("结束日期"), this)), m_end(dateBox(this, "DTPicker2")),
      m_subscriptionFee(new QLineEdit(QStringLiteral("0.15"), this)),
      m_redemptionFee(new QLineEdit(QStringLiteral("0.5"), this)), m_refresh(new HistoryRefresh(context.settings, this))
{
    setObjectName(FormName::InvestmentPlans);
    setWindowTitle(PlansCaption);
    applyWindowBackColor(this);
    resize(twipsToPixels(13000), twipsToPixels(7000));

    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_code->setObjectName(QStringLiteral("Text1"));
    m_name->setObjectName(QStringLiteral("Text2"));
    m_amount->setObjectName(QStringLiteral("Text3"));
    m_subscriptionFee->setObjectName(QStringLiteral("Text4"));
    m_redemptionFee->setObjectName(QStringLiteral("Text5"));
    m_frequency->setObjectName(QStringLiteral("Combo1"));
    m_frequency->addItems(PlanFrequencyNames);
    // Frequencies are the combo index plus one, as fillDays and addPlan read them, so this selects
    // PlanFrequency(3).
    m_frequency->setCurrentIndex(2);
    m_day->setObjectName(QStringLiteral("Combo2"));
    m_hasEnd->setObjectName(QStringLiteral("Check1"));
    // Disabled until the tick is set; addPlan reads the end date only when the box is ticked.
    m_end->setEnabled(false);
    connect(m_hasEnd, &QCheckBox::toggled, m_end, &QDateEdit::setEnabled);
    connect(m_frequency, &QComboBox::currentIndexChanged, this, &PlanWindow::fillDays);
    connect(m_code, &QLineEdit::textChanged, this, &PlanWindow::lookUpName);
    // Called by hand because the starting index was set before fillDays was connected.
    fillDays();

    auto* form = new QGridLayout;
    // Puts the caption in row 0 and the box in row 1 of the given column. Column 6 is placed by
    // hand, because its caption is the tick box itself.
    const auto add = [this, form](int column, const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, this);
        setLabelColor(label, LabelBrown);
        form->addWidget(label, 0, column);
        form->addWidget(box, 1, column);
    };
    add(0, QStringLiteral("基金代码"), m_code);
    add(1, QStringLiteral("基金名称"), m_name);
    add(2, QStringLiteral("每期金额"), m_amount);
    add(3, QStringLiteral("周期"), m_frequency);
    add(4, QStringLiteral("定投日"), m_day);
    add(5, QStringLiteral("开始日期"), m_start);
    form->addWidget(m_hasEnd, 0, 6);
    form->addWidget(m_end, 1, 6);
    add(7, QStringLiteral("申购费率(%)"), m_subscriptionFee);
    add(8, QStringLiteral("赎回费率(%)"), m_redemptionFee);

    // Each button gets an object name and calls the given member slot when clicked.
    const auto button = [this](const char* name, const QString& caption, void (PlanWindow::*slot)()) {
        auto* command = new QPushButton(caption, this);
        command->setObjectName(QString::fromLatin1(name));
        connect(command, &QPushButton::clicked, this, slot);
        return command;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("Command1", QStringLiteral("添加计划"), &PlanWindow::addPlan));
    buttons->addWidget(button("Command2", QStringLiteral("结束计划"), &PlanWindow::endPlan));
    buttons->addWidget(button("Command3", QStringLiteral("删除计划"), &PlanWindow::removePlan));
    buttons->addStretch(1);

    auto* caption = new QLabel(QStringLiteral("定投的每一期在净值历史的交易日买入（非交易日顺延到下一个交易日），"
                                              "在“持仓收益”中标为“定投”，可以在那里跳过某一期。"),
                               this);
    caption->setObjectName(QStringLiteral("Label1"));
    setLabelColor(caption, LabelOrange);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // When a fetch ends, reload runs again, so purchases dated on newly fetched histories are
    // counted.
    connect(m_refresh, &HistoryRefresh::finished, this, &PlanWindow::reload);
    reload();
}

void PlanWindow::fillDays()
{
    m_day->clear();
    // Monthly plans get the days 1 to 31; every other frequency gets 1 to 7. The item data is the
    // day number, which addPlan stores.
    const auto frequency = PlanFrequency(m_frequency->currentIndex() + 1);
    const int days = frequency == PlanFrequency::Monthly ? 31 : 7;
    for (int day = 1; day <= days; ++day)
        m_day->addItem(planDayText(frequency, day), day);
}

// Runs on every edit of the code. The name is replaced only when the book knows the fund;
// otherwise whatever was typed stays.
void PlanWindow::lookUpName()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    PurchaseBook book(*db);
    if (const auto name = book.fundName(m_code->text().trimmed()))
        m_name->setText(*name);
}

void PlanWindow::reload()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    const auto records = readLedgerOrTell(*db, m_context.prompt);
    if (!records)
        return;
    const QDate today = QDate::currentDate();
    // Only the planned funds' histories count the purchases made.
    if (!m_refresh->isRunning()) {
        QString error;
        const auto stale = HistoryRefresh::staleFunds(*db, *records, today, &error);
        // A failed staleness check is only reported; the grid below is still filled.
        if (!stale) {
            m_context.prompt.notice(error);
        } else {
            QStringList planned;
            // Keeps the stale funds that have a plan. A code in several plans is appended once for
            // each plan.
            for (const PlanEntry& plan : records->plans) {
                if (stale->contains(plan.code))
                    planned.append(plan.code);
            }
            m_refresh->startUntried(planned);
        }
    }
    // Closed before valuing, which works on the records already read.
    db->close();
    const QueryResult table = plansTable(records->plans, valueHoldings(*records, today));
    fillResultGrid(m_grid, table);
    // Grid rows count from 1 for data, as selectedPlan's +1 shows: row 1 is the first plan, and 0
    // is used when there are none.
    m_grid->setCurrentGridRow(table.rows.isEmpty() ? 0 : 1);
}

void PlanWindow::addPlan()
{
    PlanEntry plan;
    plan.code = m_code->text().trimmed();
    plan.name = m_name->text().trimmed();
    // The amount and both fees are taken from the leading number of their text.
    plan.amount = leadingNumber(m_amount->text());
    plan.frequency = PlanFrequency(m_frequency->currentIndex() + 1);
    plan.day = m_day->currentData().toInt();
    plan.start = m_start->date();
    if (m_hasEnd->isChecked())
        plan.end = m_end->date();
    plan.subscriptionFee = leadingNumber(m_subscriptionFee->text());
    plan.redemptionFee = leadingNumber(m_redemptionFee->text());
    // Checked before the database is opened, so a refused plan never reaches the ledger.
    if (const auto refusal = LedgerBook::planRefusal(plan, QDate::currentDate())) {
        m_context.prompt.notice(*refusal);
        return;
    }
    auto db = m_context.openDatabase();
    if (!db)
        return;
    LedgerBook book(*db);
    if (!book.addPlan(plan)) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    db->close();
    changed();
}

qint64 PlanWindow::selectedPlan()
{
    // A missing current index has row -1, which gives row 0 and therefore plan 0. A view row of 0
    // reads grid row 1.
    const int row = m_grid->currentIndex().row() + 1;
    // An Id cell that is not a number also gives 0, and the user is told.
    const qint64 plan = row > 0 ? m_grid->text(row, gridColumn(PlanColumn::Id)).toLongLong() : 0;
    if (plan <= 0)
        m_context.prompt.notice(QStringLiteral("请先在表中选中一个定投计划。"));
    return plan;
}

void PlanWindow::endPlan()
{
    const qint64 plan = selectedPlan();
    // The question is asked only when a plan is selected; a plan ended today stops buying from
    // today on.
    if (plan <= 0 || !m_context.prompt.question(QStringLiteral("今天结束这个定投计划吗？以后不再买入。")))
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    LedgerBook book(*db);
    if (!book.endPlan(plan, QDate::currentDate())) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    db->close();
    changed();
}

void PlanWindow::removePlan()
{
    const qint64 plan = selectedPlan();
    // Removing a plan also takes its purchases out of the holdings.
    if (plan <= 0 ||
        !m_context.prompt.question(QStringLiteral("确实要删除这个定投计划吗?它买入的各期也不再计入持仓。")))
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    LedgerBook book(*db);
    if (!book.removePlan(plan)) {
        m_context.prompt.notice(book.errorString());
        return;
    }
    db->close();
    changed();
}

void PlanWindow::changed()
{
    // This grid first, then an open holdings window, both valuing the ledger again.
    reload();
    m_context.host.reloadForm(FormName::Holdings, NoFund);
}
