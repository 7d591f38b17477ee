#include "BrowserPage.h"
#include "BrowserView.h"
#include "FundInfoWindow.h"
#include "PageServer.h"
#include "WebFixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QByteArray LinkStyle = "style=\"position:absolute;left:0;top:0;width:300px;height:60px;display:block\"";

} // namespace

// Receives what would have been handed to another program.
class OutsideOpener : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl& url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

class BrowserPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linkToNewWindowOpensFundInfoWindow();
    void scriptWindowOpensFundInfoWindow();
    void scriptDialogsAreSilent();
    void pageThatObjectsToBeingLeftIsLeft();
    void refusedAddresses_data();
    void refusedAddresses();
    void linkToAnotherProgramIsRefused();
    void localPageInsideProgramFolder();
    void everyNavigationReadsThePageAfresh();

private:
    void openView(const QString& path);
    FundInfoWindow* onlyNewWindow() const;

    PageServer m_server;
    std::unique_ptr<WebFixture> m_fixture;
    std::unique_ptr<BrowserView> m_view;
};

void BrowserPageTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.setPage(QStringLiteral("/links.html"), "<html><head><title>Links</title></head><body>"
                                                    "<a id=\"blank\" target=\"_blank\" href=\"/popup.html\" " +
                                                        LinkStyle +
                                                        ">open</a>"
                                                        "</body></html>");
    m_server.setPage(QStringLiteral("/outside.html"),
                     "<html><head><title>Outside</title></head><body>"
                     "<a id=\"other\" onclick=\"document.title='clicked'\" href=\"quillmeretest://run\" " +
                         LinkStyle + ">run</a></body></html>");
    m_server.setPage(QStringLiteral("/popup.html"),
                     "<html><head><title>Popup_page</title></head><body>popup</body></html>");
    m_server.setPage(QStringLiteral("/pending.html"), "<html><head><title>Pending</title></head><body>p</body></html>");
    m_server.setPage(QStringLiteral("/keep.html"),
                     "<html><head><title>Keep</title></head><body onclick=\"document.title='touched'\">"
                     "<div " +
                         LinkStyle +
                         ">keep</div><script>window.addEventListener('beforeunload',"
                         " function (e) { e.preventDefault(); e.returnValue = 'stay'; });</script></body></html>");
    m_server.setPage(QStringLiteral("/dialogs.html"),
                     "<html><head><title>before</title></head><body><script>"
                     "alert('a'); var c = confirm('b'); var p = prompt('c', 'd');"
                     "document.title = 'after ' + c + ' ' + p;</script></body></html>");
}

void BrowserPageTest::init()
{
    m_fixture = std::make_unique<WebFixture>();
    QVERIFY(m_fixture->database.isValid());
}

void BrowserPageTest::cleanup()
{
    m_view.reset();
    m_fixture.reset();
}

void BrowserPageTest::openView(const QString& path)
{
    m_view = std::make_unique<BrowserView>(m_fixture->context);
    m_view->resize(800, 600);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QSignalSpy completed(m_view.get(), &BrowserView::documentCompleted);
    QVERIFY(m_view->navigate(m_server.url(path)));
    QVERIFY(completed.wait(10000));
}

FundInfoWindow* BrowserPageTest::onlyNewWindow() const
{
    if (m_fixture->host.windows.size() != 1)
        return nullptr;
    return qobject_cast<FundInfoWindow*>(m_fixture->host.windows.first().data());
}

void BrowserPageTest::linkToNewWindowOpensFundInfoWindow()
{
    openView(QStringLiteral("/links.html"));
    // Clicked like a user, the target=_blank link asks for a new window.
    QTRY_VERIFY(m_view->focusProxy());
    QTest::qWait(200);
    QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(40, 20));

    QTRY_COMPARE(m_fixture->host.opened, QStringList{"Form15"});
    FundInfoWindow* window = onlyNewWindow();
    QVERIFY(window);
    QTRY_COMPARE(window->browser()->url(), m_server.url(QStringLiteral("/popup.html")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Popup"));
    QCOMPARE(m_view->url(), m_server.url(QStringLiteral("/links.html")));
}

void BrowserPageTest::scriptWindowOpensFundInfoWindow()
{
    // An address the view-profile action left pending stays pending for the next profile window.
    const QString pending = m_server.url(QStringLiteral("/pending.html")).toString();
    m_fixture->session.pendingInfoUrl = pending;
    openView(QStringLiteral("/links.html"));

    runScript(m_view->page(), QStringLiteral("window.open('/popup.html'); true"));

    QTRY_COMPARE(m_fixture->host.opened, QStringList{"Form15"});
    FundInfoWindow* window = onlyNewWindow();
    QVERIFY(window);
    QTRY_COMPARE(window->browser()->url(), m_server.url(QStringLiteral("/popup.html")));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Popup"));
    QCOMPARE(m_fixture->session.pendingInfoUrl, pending);
    QVERIFY(!m_server.requested().contains(QStringLiteral("/pending.html")));
}

void BrowserPageTest::scriptDialogsAreSilent()
{
    openView(QStringLiteral("/dialogs.html"));
    QTRY_COMPARE(m_view->title(), QStringLiteral("after false null"));
}

void BrowserPageTest::pageThatObjectsToBeingLeftIsLeft()
{
    openView(QStringLiteral("/keep.html"));
    // The engine asks before leaving only a page the user has touched.
    QTRY_VERIFY(m_view->focusProxy());
    QTest::qWait(200);
    QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(40, 20));
    QTRY_COMPARE(m_view->title(), QStringLiteral("touched"));

    QVERIFY(m_view->navigate(m_server.url(QStringLiteral("/popup.html"))));

    QTRY_COMPARE(m_view->url(), m_server.url(QStringLiteral("/popup.html")));
    QTRY_COMPARE(m_view->title(), QStringLiteral("Popup_page"));
}

void BrowserPageTest::refusedAddresses_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("script") << QUrl(QStringLiteral("javascript:document.title='ran'"));
    QTest::newRow("another program") << QUrl(QStringLiteral("quillmeretest://typed"));
    QTest::newRow("file outside the program folder") << QUrl(QStringLiteral("file:///etc/hostname"));
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,<title>ran</title>"));
}

void BrowserPageTest::refusedAddresses()
{
    QFETCH(QUrl, url);
    openView(QStringLiteral("/popup.html"));
    QSignalSpy started(m_view.get(), &QWebEngineView::loadStarted);

    QVERIFY(!m_view->navigate(url));

    QTest::qWait(100);
    QCOMPARE(started.count(), 0);
    QCOMPARE(m_view->url(), m_server.url(QStringLiteral("/popup.html")));
    QCOMPARE(runScript(m_view->page(), QStringLiteral("document.title")).toString(), QStringLiteral("Popup_page"));
}

void BrowserPageTest::linkToAnotherProgramIsRefused()
{
    OutsideOpener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("quillmeretest"), &opener, "open");
    openView(QStringLiteral("/outside.html"));
    QTRY_VERIFY(m_view->focusProxy());
    QTest::qWait(200);

    QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(40, 20));

    QTRY_COMPARE(m_view->title(), QStringLiteral("clicked"));
    QTest::qWait(300);
    QDesktopServices::unsetUrlHandler(QStringLiteral("quillmeretest"));
    QVERIFY(opener.opened.isEmpty());
    QCOMPARE(m_view->url(), m_server.url(QStringLiteral("/outside.html")));
    QVERIFY(m_fixture->desktop.opened.isEmpty());
}

void BrowserPageTest::localPageInsideProgramFolder()
{
    QFile page(m_fixture->database.folder() + QStringLiteral("local.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Local</title></head><body>local</body></html>");
    page.close();
    openView(QStringLiteral("/popup.html"));
    QSignalSpy completed(m_view.get(), &BrowserView::documentCompleted);

    QVERIFY(m_view->navigate(QUrl::fromLocalFile(page.fileName())));

    QVERIFY(completed.wait(10000));
    QCOMPARE(completed.first().first().toString(), QStringLiteral("Local"));
}

void BrowserPageTest::everyNavigationReadsThePageAfresh()
{
    openView(QStringLiteral("/popup.html"));
    const qsizetype before = m_server.requested().count(QStringLiteral("/popup.html"));
    QSignalSpy completed(m_view.get(), &BrowserView::documentCompleted);
    QVERIFY(m_view->navigate(m_server.url(QStringLiteral("/pending.html"))));
    QVERIFY(completed.wait(10000));
    QVERIFY(m_view->navigate(m_server.url(QStringLiteral("/popup.html"))));
    QVERIFY(completed.wait(10000));

    // Served as cacheable for an hour, yet asked for again.
    QCOMPARE(m_server.requested().count(QStringLiteral("/popup.html")), before + 1);
}

QTEST_MAIN(BrowserPageTest)
#include "BrowserPageTest.moc"
