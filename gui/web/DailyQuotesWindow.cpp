/*
 * Builds the find row, the code row and a floating suggestion list, then creates the browser after
 * the first paint, in place of the layout's trailing stretch. Editing the find box resets the
 * page's find range and the press count, and offers suggestions read from the database. find()
 * runs findScript and advances past the last match once the count is above zero. A drag on the
 * page reaches takeDraggedText through PageBridge, which the page's web channel publishes;
 * attachDragHandling puts the dragstart handler back on after every completed load.
 */
#include "DailyQuotesWindow.h"

#include "AppContext.h"
#include "BanbenRow.h"
#include "BrowserPage.h"
#include "BrowserRules.h"
#include "BrowserView.h"
#include "FormNames.h"
#include "FundListActions.h"
#include "Look.h"
#include "PageBridge.h"
#include "PageScripts.h"
#include "WatchListSuggestions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// The constructor fixes the list to this width and showSuggestions sets its geometry with it
// again, so both use the same width.
constexpr int SuggestionListWidthTwips = 2655;

} // namespace

DailyQuotesWindow::DailyQuotesWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_findLabel(new QLabel(QStringLiteral("要查找的内容"), this)),
      m_findBox(new QLineEdit(QStringLiteral("可以把网页中的文字拖进来"), this)),
      m_findButton(new QPushButton(QStringLiteral("查 找"), this)),
      m_codeLabel(new QLabel(QStringLiteral("基金代码:"), this)), m_codeBox(new QLineEdit(this)),
      m_addToWatchList(new QPushButton(QStringLiteral("加入自选"), this)),
      m_addToPurchases(new QPushButton(QStringLiteral("加入已购"), this)), m_suggestions(new QListWidget(this)),
      m_layout(new QVBoxLayout(this)), m_bridge(new PageBridge(this))
{
    setObjectName(FormName::DailyQuotes);
    setWindowTitle(QStringLiteral("基金当日行情"));
    applyWindowBackColor(this);
    m_findLabel->setObjectName(QStringLiteral("Label1"));
    m_findBox->setObjectName(QStringLiteral("Text1"));
    m_findButton->setObjectName(QStringLiteral("Command1"));
    m_codeLabel->setObjectName(QStringLiteral("Label2"));
    m_codeBox->setObjectName(QStringLiteral("Text2"));
    m_addToWatchList->setObjectName(QStringLiteral("Command2"));
    m_addToPurchases->setObjectName(QStringLiteral("Command3"));
    m_suggestions->setObjectName(QStringLiteral("List1"));
    setLabelColor(m_findLabel, LabelOrange);
    setLabelColor(m_codeLabel, LabelOrange);
    m_findBox->setFixedWidth(twipsToPixels(3000));
    m_codeBox->setFixedWidth(twipsToPixels(1200));
    m_suggestions->setFixedWidth(twipsToPixels(SuggestionListWidthTwips));
    // The list is placed in no layout, so it floats over the rows; showSuggestions sets its
    // position each time it opens.
    m_suggestions->hide();

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(m_findLabel);
    topRow->addWidget(m_findBox);
    topRow->addWidget(m_findButton);
    topRow->addSpacing(twipsToPixels(300));
    topRow->addWidget(m_codeLabel);
    topRow->addWidget(m_codeBox);
    topRow->addWidget(m_addToWatchList);
    topRow->addWidget(m_addToPurchases);
    topRow->addStretch(1);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->addLayout(topRow);
    // This stretch holds the browser's place, and startBrowser removes it as the layout's last
    // item.
    m_layout->addStretch(1);
    resize(twipsToPixels(12000), twipsToPixels(8000));

    connect(m_findBox, &QLineEdit::textChanged, this, &DailyQuotesWindow::findBoxChanged);
    connect(m_findButton, &QPushButton::clicked, this, &DailyQuotesWindow::find);
    connect(m_suggestions, &QListWidget::itemClicked, this, &DailyQuotesWindow::pickSuggestion);
    connect(m_bridge, &PageBridge::selectionDragged, this, &DailyQuotesWindow::takeDraggedText);
    // Both add buttons close the suggestion list first, then pass the code box's text on as typed.
    connect(m_addToWatchList, &QPushButton::clicked, this, [this] {
        m_suggestions->hide();
        addCodeToWatchList(m_context, m_codeBox->text());
    });
    connect(m_addToPurchases, &QPushButton::clicked, this, [this] {
        m_suggestions->hide();
        addCodeToPurchases(m_context, m_codeBox->text());
    });
}

void DailyQuotesWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Started once the window has been drawn: starting the web engine holds the event loop for a
    // moment, which must not come before the main window is on the screen.
    if (!m_browserScheduled) {
        m_browserScheduled = true;
        // A zero-delay timer runs startBrowser once control returns to the event loop after this
        // paint. The flag keeps later paints from scheduling it a second time.
        QTimer::singleShot(0, this, &DailyQuotesWindow::startBrowser);
    }
}

void DailyQuotesWindow::startBrowser()
{
    m_browser = new BrowserView(m_context, this);
    // The stretch was added last, so it is the last item. takeAt hands the item back to the
    // caller, which is why it is deleted here.
    delete m_layout->takeAt(m_layout->count() - 1);
    m_layout->addWidget(m_browser, 1);
    // The browser is a later child than the list, so without this raise it would cover the
    // suggestions.
    m_suggestions->raise();

    BrowserPage* page = m_browser->browserPage();
    const QString channelScript = webChannelScript();
    // An empty script means the channel library could not be read. The page then has no bridge, so
    // a drag is still cancelled but fills nothing.
    if (!channelScript.isEmpty()) {
        QWebEngineScript script;
        script.setName(QStringLiteral("quillmere-channel"));
        script.setSourceCode(channelScript);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        // The script is injected at document creation in the application world, so
        // window.quillmereBridge exists in each new document before the drag handler looks for it.
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(false);
        page->scripts().insert(script);
        auto* channel = new QWebChannel(page);
        channel->registerObject(QStringLiteral("bridge"), m_bridge);
        page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    }
    // Every completed load brings a new document without the handler, so the handler is attached
    // again each time.
    connect(m_browser, &BrowserView::documentCompleted, this, &DailyQuotesWindow::attachDragHandling);

    // Without its settings the window shows why instead of a page.
    Database db;
    if (!db.open(m_context.settings.databasePath(), m_context.settings.databaseKey)) {
        m_browser->showText(db.errorString());
    } else if (const auto settings = BanbenRow(db).quotesPage()) {
        m_browser->setScrollOffset(settings->scrollOffset);
        // A stored address the page refuses is explained in the browser instead of being loaded.
        if (!m_browser->navigate(addressFromText(settings->address)))
            m_browser->showText(refusedAddressText(settings->address));
    } else {
        m_browser->showText(db.errorString());
    }
    db.close();
    m_suggestions->hide();
    emit browserStarted();
}

void DailyQuotesWindow::attachDragHandling()
{
    // dragStartScript removes any handler it installed earlier, so repeated loads never stack
    // listeners.
    m_browser->page()->runJavaScript(dragStartScript(), QWebEngineScript::ApplicationWorld);
}

void DailyQuotesWindow::findBoxChanged()
{
    // Before the browser exists there is no find range to reset, but the count below is reset in
    // either case.
    if (m_browser)
        m_browser->page()->runJavaScript(resetFindRangeScript(), QWebEngineScript::ApplicationWorld);
    // With the count at zero, the next find searches from the range start instead of advancing.
    m_findCount = 0;
    // Blank or white-space-only text opens no list and leaves any list already shown as it is.
    if (m_findBox->text().trimmed().isEmpty())
        return;
    auto db = m_context.openDatabase();
    if (!db)
        return;
    // The suggestions are read from the database alone and do not depend on the text typed.
    const auto suggestions = watchListSuggestions(*db);
    if (!suggestions) {
        m_context.prompt.notice(db->errorString());
        return;
    }
    db->close();
    // The list closes here and opens again only when there is something to offer.
    m_suggestions->hide();
    if (suggestions->isEmpty())
        return;
    showSuggestions(*suggestions);
}

void DailyQuotesWindow::showSuggestions(const QStringList& suggestions)
{
    m_suggestions->clear();
    // The list's top-left corner is placed at the find box's bottom-left corner, in this window's
    // coordinates. Its height comes from the number of entries.
    const QPoint findBoxBottomLeft = m_findBox->mapTo(this, QPoint(0, m_findBox->height()));
    m_suggestions->setGeometry(findBoxBottomLeft.x(), findBoxBottomLeft.y(), twipsToPixels(SuggestionListWidthTwips),
                               twipsToPixels(suggestionListHeightTwips(int(suggestions.size()))));
    m_suggestions->addItems(suggestions);
    m_suggestions->show();
    m_suggestions->raise();
}

void DailyQuotesWindow::find()
{
    m_suggestions->hide();
    // The first press after a change searches from the range start, and later presses advance. For
    // example, a count of 0 gives advance false and the count becomes 1; the next press sees 1 and
    // advances.
    const bool advance = m_findCount > 0;
    ++m_findCount;
    // Without a browser the press is still counted but is reported as not found.
    if (!m_browser) {
        emit findFinished(false);
        return;
    }
    QPointer<DailyQuotesWindow> self(this);
    // An advance moves the range start forward by the length of the find box's text, past the
    // match the range holds.
    m_browser->page()->runJavaScript(findScript(m_findBox->text().trimmed(), int(m_findBox->text().size()), advance),
                                     QWebEngineScript::ApplicationWorld, [self](const QVariant& found) {
                                         if (self)
                                             emit self->findFinished(found.toBool());
                                     });
}

void DailyQuotesWindow::pickSuggestion(QListWidgetItem* item)
{
    // An entry is split at spaces. The first piece goes to the code box and the second to the find
    // box; for "123456 abc" the code is "123456" and the find text is "abc".
    const QStringList pieces = item->text().trimmed().split(QLatin1Char(' '));
    m_codeBox->setText(pieces.value(0));
    if (pieces.size() > 1) {
        // Putting the name in counts as typing it, also when the box already holds it.
        if (m_findBox->text() == pieces.at(1))
            findBoxChanged();
        else
            m_findBox->setText(pieces.at(1));
    }
    // Both branches above run findBoxChanged, which zeroes the count, so this find searches from
    // the start instead of advancing.
    m_suggestions->clear();
    m_suggestions->hide();
    find();
}

void DailyQuotesWindow::takeDraggedText(const QString& text)
{
    m_suggestions->hide();
    // Dragged text equal to the box's text would fire no textChanged, so the reset and suggestions
    // are run directly in that case.
    if (m_findBox->text() == text)
        findBoxChanged();
    else
        m_findBox->setText(text);
}

void DailyQuotesWindow::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere on the window's own surface closes the list.
    m_suggestions->hide();
    QWidget::mousePressEvent(event);
}
