/*
 * Fills an editable list with the screening methods read from the database, opens the first
 * method's page and shows that method's entry as the edit text. The show button looks up the
 * address for whatever text the list box holds and goes there, or gives a notice when the address
 * is refused.
 */
#include "OtherMethodsWindow.h"

#include "AppContext.h"
#include "BrowserRules.h"
#include "BrowserView.h"
#include "FormNames.h"
#include "Look.h"
#include "ScreeningMethods.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

OtherMethodsWindow::OtherMethodsWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_label(new QLabel(QStringLiteral("请选择其他筛选法"), this)),
      m_methods(new QComboBox(this)), m_show(new QPushButton(this)), m_browser(new BrowserView(context, this))
{
    setObjectName(FormName::OtherMethods);
    setWindowTitle(QStringLiteral("其他筛选法"));
    applyWindowBackColor(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    setLabelColor(m_label, LabelOrange);
    m_methods->setObjectName(QStringLiteral("Combo1"));
    // Typed text is never inserted as an item, but showChosenMethod reads currentText, so a typed
    // entry is still looked up.
    m_methods->setEditable(true);
    m_methods->setInsertPolicy(QComboBox::NoInsert);
    m_methods->setMinimumWidth(twipsToPixels(5000));
    m_show->setObjectName(QStringLiteral("Command1"));
    m_show->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_show->setToolTip(QStringLiteral("打开"));

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(m_label);
    topRow->addWidget(m_methods);
    topRow->addWidget(m_show);
    topRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(topRow);
    layout->addWidget(m_browser, 1);
    resize(twipsToPixels(12000), twipsToPixels(8000));
    connect(m_show, &QPushButton::clicked, this, &OtherMethodsWindow::showChosenMethod);

    auto db = context.openDatabase();
    // On a failed open or read the window keeps an empty list and a blank browser.
    if (!db)
        return;
    const auto methods = loadScreeningMethods(*db);
    if (!methods) {
        context.prompt.notice(db->errorString());
        return;
    }
    db->close();
    // With no methods stored, the browser explains this instead of staying blank.
    if (methods->isEmpty()) {
        m_browser->showText(QStringLiteral("未下载其他筛选法。"));
        return;
    }
    // The first method's page is opened without checking the result, so a refused address leaves
    // the browser blank.
    m_browser->navigate(addressFromText(methods->first().url));
    m_methods->setEditText(methodEntry(methods->first()));
    for (const ScreeningMethod& method : *methods)
        m_methods->addItem(methodEntry(method));
}

void OtherMethodsWindow::showChosenMethod()
{
    auto db = m_context.openDatabase();
    if (!db)
        return;
    // The address is found from the entry text as shown; an empty result means the lookup failed
    // and the database's error is shown.
    const auto address = methodAddress(*db, m_methods->currentText());
    if (!address) {
        m_context.prompt.notice(db->errorString());
        return;
    }
    db->close();
    if (!m_browser->navigate(addressFromText(*address)))
        m_context.prompt.notice(refusedAddressText(*address));
}
