#pragma once

#include <QWidget>

struct AppContext;
class BrowserView;
class PageBridge;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

// The daily quotes window "Form14" ("基金当日行情"): the day's quotes page (rihqurl) scrolled to
// hqgundong, a find box whose "查 找" selects each match in turn, the watch list offered as
// suggestions under the find box, a code box and the buttons that add its fund to the watch list or
// the purchased list. Dragging a selection of the page fills the find box.
//
// The web engine is started only after the window has first been painted, so the main window that
// opens this window at its load appears and answers before the engine and the page are ready.
class DailyQuotesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DailyQuotesWindow(AppContext& context, QWidget* parent = nullptr);

    // Null until the web engine has started.
    BrowserView* browser() const { return m_browser; }
    // Searches since the find box last changed.
    int findCount() const { return m_findCount; }

signals:
    // The browser exists and its first page has been asked for.
    void browserStarted();
    // A press of "查 找" has been carried out; whether it found a match.
    void findFinished(bool found);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startBrowser();
    void findBoxChanged();
    void showSuggestions(const QStringList& suggestions);
    void find();
    void pickSuggestion(QListWidgetItem* item);
    void takeDraggedText(const QString& text);
    void attachDragHandling();

    AppContext& m_context;
    QLabel* m_findLabel;
    QLineEdit* m_findBox;
    QPushButton* m_findButton;
    QLabel* m_codeLabel;
    QLineEdit* m_codeBox;
    QPushButton* m_addToWatchList;
    QPushButton* m_addToPurchases;
    QListWidget* m_suggestions;
    QVBoxLayout* m_layout;
    PageBridge* m_bridge;
    BrowserView* m_browser = nullptr;
    bool m_browserScheduled = false;
    int m_findCount = 0;
};
