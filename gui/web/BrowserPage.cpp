#include "BrowserPage.h"

#include "AppContext.h"
#include "BrowserRules.h"
#include "BrowserView.h"
#include "FormNames.h"
#include "FundInfoWindow.h"
#include "WebProfile.h"

#include <QCoreApplication>

#include <utility>

BrowserPage::BrowserPage(AppContext& context, QObject* parent)
    : QWebEnginePage(webProfile(), parent), m_context(context)
{}

void BrowserPage::showText(const QString& text)
{
    m_ownTextPending = true;
    setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
                .arg(text.toHtmlEscaped()));
}

bool BrowserPage::allows(const QUrl& url) const
{
    return isNavigableUrl(url, m_context.settings.programFolder);
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (m_ownTextPending && isMainFrame && type == NavigationTypeTyped && url.scheme() == QLatin1String("data")) {
        m_ownTextPending = false;
        return true;
    }
    return allows(url);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    // The new window shows the page that asked for it; an address left pending by the view-profile
    // action stays pending for the next fund information window instead of being spent here.
    const QString pending = std::exchange(m_context.session.pendingInfoUrl, QString());
    auto* window = qobject_cast<FundInfoWindow*>(m_context.host.openAnotherForm(FormName::FundInfo, NoFund));
    m_context.session.pendingInfoUrl = pending;
    return window ? window->browser()->page() : nullptr;
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    Q_UNUSED(securityOrigin);
    Q_UNUSED(message);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    Q_UNUSED(securityOrigin);
    // The engine asks its leave-this-page question through here too; unanswered it would keep the
    // user on any page that objects to being left.
    return message ==
           QCoreApplication::translate(
               "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                                   QString* result)
{
    Q_UNUSED(securityOrigin);
    Q_UNUSED(message);
    Q_UNUSED(defaultValue);
    Q_UNUSED(result);
    return false;
}
