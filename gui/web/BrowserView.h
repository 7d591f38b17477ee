#pragma once

#include <QVariant>
#include <QWebEngineView>

struct AppContext;
class BrowserPage;

// The browser of the program's web windows ("WebBrowser1"), on a BrowserPage. After each load it
// scrolls the page fully right and down to the window's scroll offset, then reports the page's
// title so the window can apply its own rules.
class BrowserView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit BrowserView(AppContext& context, QWidget* parent = nullptr);

    BrowserPage* browserPage() const { return m_page; }

    void setScrollOffset(double pixels) { m_scrollOffset = pixels; }
    double scrollOffset() const { return m_scrollOffset; }

    // Goes to the address, read afresh (the profile keeps no cache). Returns false, and stays where
    // it is, when the address is not one the browsers may go to.
    bool navigate(const QUrl& url);
    // Shows a text of the program itself instead of a page.
    void showText(const QString& text);

signals:
    // A load ended (well or not) and the after-load scroll was applied. The title is null when the
    // document could not be read.
    void documentCompleted(const QVariant& title);

private:
    void applyAfterLoadRules();

    BrowserPage* m_page;
    double m_scrollOffset = 0;
};
