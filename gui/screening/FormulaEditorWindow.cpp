/*
 * Edits the weights of named screening formulas. Seven period rows each pair a tick box and a
 * weight box with the FormulaWeights member they map to; Sharpe and risk boxes have no tick.
 * load() fills the name list and shows the remembered formula; showFormula() copies the named
 * formula's weights into the boxes, and weightsFromBoxes() turns the boxes back into weights,
 * storing 0 for an unticked period. A 0 weight is therefore how an unticked period survives a save
 * and reload. saveFormula() and deleteFormula() write through FormulaStore, and a deletion reloads
 * the list.
 */
#include "FormulaEditorWindow.h"

#include "AppContext.h"
#include "FormNames.h"
#include "FormulaLookup.h"
#include "FormulaStore.h"
#include "HostedWindow.h"
#include "Look.h"
#include "ValueText.h"
#include "WindowHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// `stored` points to the FormulaWeights member of the period, so one loop both reads and writes
// every period's field.
struct PeriodDesign {
    const char* check;
    const char* text;
    const char16_t* caption;
    bool ticked;
    const char* weight;
    double FormulaWeights::*stored;
};

// Top to bottom as the weight column shows them.
const std::array<PeriodDesign, 7> PeriodDesigns{{
    {"Check2", "Text2", u"周增长率", true, "15", &FormulaWeights::zhourate},
    {"Check3", "Text3", u"月增长率", true, "6", &FormulaWeights::yuerate},
    {"Check4", "Text4", u"三月增长率", true, "3", &FormulaWeights::sanyuerate},
    {"Check5", "Text5", u"六月增长率", true, "2", &FormulaWeights::liuyuerate},
    {"Check6", "Text6", u"一年增长率", true, "1", &FormulaWeights::yinianrate},
    {"Check7", "Text7", u"两年增长率", false, "1", &FormulaWeights::ernianrate},
    {"Check1", "Text1", u"三年增长率", false, "30", &FormulaWeights::sannianrate},
}};

// Latin-1 text sets both the object name and the initial text.
QLineEdit* namedLineEdit(const char* objectName, const char* text, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

QLabel* namedLabel(const char* objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    setLabelColor(label, LabelOrange);
    return label;
}

QPushButton* namedButton(const char* objectName, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

} // namespace

FormulaEditorWindow::FormulaEditorWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(FormName::FormulaEditor);
    setWindowTitle(QStringLiteral("加权筛选法--编辑筛选公式"));
    applyWindowBackColor(this);
    resize(twipsToPixels(6375), twipsToPixels(5430));
    buildControls();
    load();
}

void FormulaEditorWindow::buildControls()
{
    auto* weights = new QGridLayout;
    auto* heading = namedLabel("Label1", QStringLiteral("权重"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(14.25);
    heading->setFont(headingFont);
    weights->addWidget(heading, 0, 1);
    int row = 1;
    // Row 0 holds the heading, so period i lands on row i+1; after the loop row is 8, giving
    // Sharpe row 8, risk row 9 and the stretch row 10.
    for (size_t i = 0; i < PeriodDesigns.size(); ++i, ++row) {
        const PeriodDesign& design = PeriodDesigns[i];
        auto* tick = new QCheckBox(QString::fromUtf16(design.caption), this);
        tick->setObjectName(QString::fromLatin1(design.check));
        tick->setChecked(design.ticked);
        auto* weight = namedLineEdit(design.text, design.weight, this);
        // m_periods keeps the PeriodDesigns order, which showFormula and weightsFromBoxes rely on
        // through `stored`.
        m_periods[i] = {tick, weight, design.stored};
        weights->addWidget(tick, row, 0);
        weights->addWidget(weight, row, 1);
    }
    m_sharpe = namedLineEdit("Text8", "10", this);
    weights->addWidget(namedLabel("Label2", QStringLiteral("夏普比率"), this), row, 0);
    weights->addWidget(m_sharpe, row++, 1);
    m_risk = namedLineEdit("Text9", "10", this);
    weights->addWidget(namedLabel("Label3", QStringLiteral("风险系数"), this), row, 0);
    weights->addWidget(m_risk, row++, 1);
    weights->setRowStretch(row, 1);

    m_formula = new QComboBox(this);
    m_formula->setObjectName(QStringLiteral("Combo1"));
    m_formula->setEditable(true);
    m_formula->setInsertPolicy(QComboBox::NoInsert);
    // Shown until load() replaces it with the remembered name.
    m_formula->setEditText(DefaultFormulaName);

    auto* show = namedButton("Command1", QStringLiteral("显 示"), this);
    auto* save = namedButton("Command2", QStringLiteral("保 存"), this);
    auto* cancel = namedButton("Command3", QStringLiteral("取 消"), this);
    auto* remove = namedButton("Command4", QStringLiteral("删 除"), this);
    connect(show, &QPushButton::clicked, this, &FormulaEditorWindow::showFormula);
    connect(save, &QPushButton::clicked, this, &FormulaEditorWindow::saveFormula);
    connect(remove, &QPushButton::clicked, this, &FormulaEditorWindow::deleteFormula);
    // Closes without saving; the boxes' contents are dropped.
    connect(cancel, &QPushButton::clicked, this, [this] { closeHostedWindow(this); });

    auto* buttons = new QGridLayout;
    buttons->addWidget(show, 0, 0);
    buttons->addWidget(save, 0, 1);
    buttons->addWidget(remove, 1, 0);
    buttons->addWidget(cancel, 1, 1);

    auto* note = namedLabel(
        "Label5",
        QStringLiteral(
            "    使用说明：本筛选法是通过计算指定类型各只基金的总分，通过排名选出前几名最好的基金。"
            "计算方法是加权法，即不同阶段的涨幅乘以权重，夏普比率和风险系数也乘以相应权重，"
            "再累加起来就是总分。用户可以勾选不同阶段的涨幅纳入计算，修改相应的权重，以适应不同的筛选风格。"),
        this);
    note->setWordWrap(true);
    setLabelColor(note, LabelBrown);

    auto* side = new QVBoxLayout;
    side->addWidget(namedLabel("Label4", QStringLiteral("你要编辑哪一个公式"), this));
    side->addWidget(m_formula);
    side->addLayout(buttons);
    side->addSpacing(12);
    side->addWidget(note);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(weights);
    layout->addSpacing(12);
    layout->addLayout(side, 1);
}

void FormulaEditorWindow::load()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    FormulaStore formulas(*db);
    const auto remembered = formulas.rememberedName();
    // The names are read only when the remembered name was; either failure leaves the box as built
    // and shows the store's error.
    const auto names = remembered ? formulas.names() : std::nullopt;
    if (!names) {
        m_context.prompt.notice(formulas.errorString());
        return;
    }
    db->close();
    m_formula->clear();
    m_formula->addItems(*names);
    // Adding items to the emptied box selects the first one, so the remembered name is set
    // afterwards to win.
    m_formula->setEditText(*remembered);
    showFormula();
}

void FormulaEditorWindow::showFormula()
{
    const QString name = m_formula->currentText().trimmed();
    auto db = m_context.openDatabase();
    if (!db)
        return;
    FormulaStore formulas(*db);
    // When no weights come back, every box keeps its contents.
    const std::optional<FormulaWeights> weights = findFormulaOrTell(formulas, name, m_context.prompt);
    if (!weights)
        return;
    for (const PeriodRow& period : m_periods) {
        // The tick follows the shown text: a stored 15 shows "15" ticked, a stored 0 shows "0"
        // unticked.
        period.weight->setText(plainNumber((*weights).*period.stored));
        // A weight of 0 is what marks a period as not ticked.
        period.tick->setChecked(leadingNumber(period.weight->text()) != 0.0);
    }
    m_sharpe->setText(plainNumber(weights->xiapu));
    m_risk->setText(plainNumber(weights->fongxian));
}

FormulaWeights FormulaEditorWindow::weightsFromBoxes() const
{
    FormulaWeights weights;
    for (const PeriodRow& period : m_periods)
        weights.*period.stored = period.tick->isChecked() ? leadingNumber(period.weight->text().trimmed()) : 0.0;
    // Sharpe and risk are stored as leadingNumber reads them, with no tick to zero them.
    weights.xiapu = leadingNumber(m_sharpe->text());
    weights.fongxian = leadingNumber(m_risk->text());
    return weights;
}

void FormulaEditorWindow::saveFormula()
{
    const QString name = m_formula->currentText();
    auto db = m_context.openDatabase();
    if (!db)
        return;
    FormulaStore formulas(*db);
    switch (formulas.save(name, weightsFromBoxes())) {
    case FormulaStore::Status::Done:
        db->close();
        m_context.prompt.notice(QStringLiteral("筛选方案保存为'") + name + QStringLiteral("'!"));
        break;
    case FormulaStore::Status::EmptyName:
        m_context.prompt.notice(QStringLiteral("请为筛选方案取一个名字!"));
        break;
    case FormulaStore::Status::DefaultProtected:
        m_context.prompt.notice(QStringLiteral("默认方案不可更改,请重新输入一个名字．!"));
        break;
    // Any other status is reported with the store's own error text.
    default:
        m_context.prompt.notice(formulas.errorString());
        break;
    }
}

void FormulaEditorWindow::deleteFormula()
{
    const QString name = m_formula->currentText();
    // The default formula is refused before the question is asked.
    if (name == DefaultFormulaName) {
        m_context.prompt.notice(QStringLiteral("默认方案无法删除!"));
        return;
    }
    if (!m_context.prompt.question(QStringLiteral("确实要删除本筛选方案吗?")))
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    FormulaStore formulas(*db);
    if (formulas.remove(name) != FormulaStore::Status::Done) {
        m_context.prompt.notice(formulas.errorString());
        return;
    }
    db->close();
    // Reloading refills the names and shows the remembered formula in place of the deleted one.
    load();
}
