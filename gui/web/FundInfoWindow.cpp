/*
 * Lays out a reload, back, forward, address and go row above a BrowserView. Reload, back and
 * forward drive the view directly, and back and forward are enabled from the engine's own page
 * actions. Each completed load writes the page's address and a caption into the window. At
 * construction it reads the scroll offset from the database and goes to the session's pending info
 * address, clearing it afterwards.
 */
#include "FundInfoWindow.h"

#include "AppContext.h"
#include "BanbenRow.h"
#include "BrowserRules.h"
#include "BrowserView.h"
#include "FormNames.h"
#include "Look.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// An address of 2 characters or fewer is what an empty or unusable profile template leaves.
constexpr int ShortestPendingAddress = 3;

// Makes an icon-only button: the picture comes from the parent's style, and the text is shown only
// as a tooltip.
QPushButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture, const QString& tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(tip);
    return button;
}

} // namespace

FundInfoWindow::FundInfoWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_reload(pictureButton(this, QStringLiteral("Command8"), QStyle::SP_BrowserReload, QStringLiteral("刷新"))),
      m_back(pictureButton(this, QStringLiteral("Command3"), QStyle::SP_ArrowBack, QStringLiteral("后退"))),
      m_forward(pictureButton(this, QStringLiteral("Command2"), QStyle::SP_ArrowForward, QStringLiteral("前进"))),
      m_address(new QLineEdit(this)),
      m_go(pictureButton(this, QStringLiteral("Command1"), QStyle::SP_DialogApplyButton, QStringLiteral("转到"))),
      m_browser(new BrowserView(context, this))
{
    setObjectName(FormName::FundInfo);
    setWindowTitle(QStringLiteral("基金信息"));
    applyWindowBackColor(this);
    m_address->setObjectName(QStringLiteral("Text1"));
    // Back and forward stay disabled until the page actions report history they can use.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(m_reload);
    topRow->addWidget(m_back);
    topRow->addWidget(m_forward);
    topRow->addWidget(m_address, 1);
    topRow->addWidget(m_go);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(topRow);
    layout->addWidget(m_browser, 1);
    resize(twipsToPixels(12000), twipsToPixels(8000));

    connect(m_reload, &QPushButton::clicked, m_browser, &QWebEngineView::reload);
    connect(m_back, &QPushButton::clicked, m_browser, &QWebEngineView::back);
    connect(m_forward, &QPushButton::clicked, m_browser, &QWebEngineView::forward);
    connect(m_go, &QPushButton::clicked, this, &FundInfoWindow::go);
    // The engine's own back and forward commands know when the history allows them.
    QAction* backCommand = m_browser->pageAction(QWebEnginePage::Back);
    QAction* forwardCommand = m_browser->pageAction(QWebEnginePage::Forward);
    // QAction::changed fires when the action's enabled state changes, and each button copies that
    // state.
    connect(backCommand, &QAction::changed, this,
            [this, backCommand] { m_back->setEnabled(backCommand->isEnabled()); });
    connect(forwardCommand, &QAction::changed, this,
            [this, forwardCommand] { m_forward->setEnabled(forwardCommand->isEnabled()); });
    connect(m_browser, &BrowserView::documentCompleted, this, &FundInfoWindow::showCompletedPage);

    // Without an open database the scroll offset stays at 0.
    if (auto db = context.openDatabase()) {
        if (const auto settings = BanbenRow(*db).fundInfoPage())
            m_browser->setScrollOffset(settings->scrollOffset);
        else
            context.prompt.notice(db->errorString());
    }
    // A pending address of 0 to 2 characters is neither visited nor cleared; one of 3 or more is
    // visited once and then cleared.
    if (context.session.pendingInfoUrl.size() >= ShortestPendingAddress) {
        // The result is not checked here, so a refused pending address shows nothing but is still
        // cleared.
        m_browser->navigate(addressFromText(context.session.pendingInfoUrl));
        context.session.pendingInfoUrl.clear();
    }
}

void FundInfoWindow::go()
{
    const QString typed = m_address->text();
    if (!m_browser->navigate(addressFromText(typed)))
        m_context.prompt.notice(refusedAddressText(typed));
}

void FundInfoWindow::showCompletedPage(const QVariant& title)
{
    // The box gets the address actually loaded, after redirects, replacing what was typed.
    m_address->setText(m_browser->url().toString());
    // A null title means the document could not be read, and the caption is then left as it was.
    if (!title.isNull())
        setWindowTitle(captionFromTitle(title.toString()));
}
