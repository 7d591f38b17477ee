#pragma once

#include <QWebEnginePage>

struct AppContext;

// The page of every browser in the program's windows. It is silent (a page's alert, confirm and
// prompt boxes are never shown: confirm and prompt answer Cancel, and a page that asks before it
// is left is left), it goes only to the addresses
// isNavigableUrl() allows, and a page's request for a new window opens a new fund information
// window "Form15" whose page is handed back to the engine.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit BrowserPage(AppContext& context, QObject* parent = nullptr);

    // Whether the browsers may go to the address.
    bool allows(const QUrl& url) const;
    // Shows a text of the program itself (a message instead of a page) as the page.
    void showText(const QString& text);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    AppContext& m_context;
    // The program's own text arrives as one data: address; that one navigation is let through.
    bool m_ownTextPending = false;
};
