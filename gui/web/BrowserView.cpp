/*
 * Wraps a BrowserPage in a view. navigate() loads an address only when the page allows it. After
 * each finished load, applyAfterLoadRules runs the after-load script with the current scroll
 * offset and passes the script's result on as documentCompleted.
 */
#include "BrowserView.h"

#include "AppContext.h"
#include "BrowserPage.h"
#include "PageScripts.h"

#include <QPointer>
#include <QWebEngineScript>

BrowserView::BrowserView(AppContext& context, QWidget* parent)
    : QWebEngineView(parent), m_page(new BrowserPage(context, this))
{
    setObjectName(QStringLiteral("WebBrowser1"));
    setPage(m_page);
    connect(this, &QWebEngineView::loadFinished, this, &BrowserView::applyAfterLoadRules);
}

bool BrowserView::navigate(const QUrl& url)
{
    if (!m_page->allows(url))
        return false;
    load(url);
    return true;
}

void BrowserView::showText(const QString& text)
{
    m_page->showText(text);
}

void BrowserView::applyAfterLoadRules()
{
    // The script's answer comes back later, so the guarded pointer drops the signal if the view
    // has been destroyed in the meantime.
    QPointer<BrowserView> self(this);
    m_page->runJavaScript(afterLoadScript(m_scrollOffset), QWebEngineScript::ApplicationWorld,
                          [self](const QVariant& title) {
                              if (self)
                                  emit self->documentCompleted(title);
                          });
}
