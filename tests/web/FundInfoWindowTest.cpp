#include "FundInfoWindow.h"
#include "BrowserView.h"
#include "PageServer.h"
#include "WebFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class FundInfoWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controls();
    void loadsAndSpendsThePendingAddress();
    void shortPendingAddressOpensBlank_data();
    void shortPendingAddressOpensBlank();
    void captionFromTitle_data();
    void captionFromTitle();
    void scrollsRightAndToTheOffset();
    void backAndForwardFollowTheHistory();
    void refusedAddressSaysWhy();

private:
    FundInfoWindow* openWindow();
    template <typename Widget> Widget* control(const QString& name) const;
    void goTo(const QString& path);

    PageServer m_server;
    std::unique_ptr<WebFixture> m_fixture;
    std::unique_ptr<FundInfoWindow> m_window;
};

void FundInfoWindowTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.setPage(QStringLiteral("/a.html"), "<html><head><title>Page A_site</title></head><body>a</body></html>");
    m_server.setPage(QStringLiteral("/b.html"), "<html><head><title>Page B</title></head><body>b</body></html>");
    m_server.setPage(QStringLiteral("/wide.html"),
                     "<html><head><title>Wide</title></head><body style=\"margin:0\">"
                     "<div style=\"width:3000px;height:3000px\">wide</div></body></html>");
}

void FundInfoWindowTest::init()
{
    m_fixture = std::make_unique<WebFixture>();
    QVERIFY(m_fixture->database.isValid());
}

void FundInfoWindowTest::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

FundInfoWindow* FundInfoWindowTest::openWindow()
{
    m_window = std::make_unique<FundInfoWindow>(m_fixture->context);
    m_window->resize(800, 600);
    m_window->show();
    return m_window.get();
}

template <typename Widget> Widget* FundInfoWindowTest::control(const QString& name) const
{
    return m_window->findChild<Widget*>(name);
}

void FundInfoWindowTest::goTo(const QString& path)
{
    QSignalSpy completed(m_window->browser(), &BrowserView::documentCompleted);
    control<QLineEdit>(QStringLiteral("Text1"))->setText(m_server.url(path).toString());
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(completed.wait(10000));
}

void FundInfoWindowTest::controls()
{
    openWindow();
    QCOMPARE(m_window->objectName(), QStringLiteral("Form15"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("基金信息"));
    for (const QString& name : {QStringLiteral("Command8"), QStringLiteral("Command3"), QStringLiteral("Command2"),
                                QStringLiteral("Command1")})
        QVERIFY2(control<QPushButton>(name), qPrintable(name));
    QVERIFY(control<QLineEdit>(QStringLiteral("Text1")));
    QCOMPARE(control<BrowserView>(QStringLiteral("WebBrowser1")), m_window->browser());
    QVERIFY(!control<QPushButton>(QStringLiteral("Command3"))->isEnabled());
    QVERIFY(!control<QPushButton>(QStringLiteral("Command2"))->isEnabled());
}

void FundInfoWindowTest::loadsAndSpendsThePendingAddress()
{
    const QUrl address = m_server.url(QStringLiteral("/a.html"));
    m_fixture->session.pendingInfoUrl = address.toString();
    openWindow();

    QCOMPARE(m_fixture->session.pendingInfoUrl, QString());
    QTRY_COMPARE(control<QLineEdit>(QStringLiteral("Text1"))->text(), address.toString());
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Page A"));
}

void FundInfoWindowTest::shortPendingAddressOpensBlank_data()
{
    QTest::addColumn<QString>("pending");
    QTest::newRow("empty") << "";
    QTest::newRow("two characters") << "ab";
}

void FundInfoWindowTest::shortPendingAddressOpensBlank()
{
    QFETCH(QString, pending);
    m_fixture->session.pendingInfoUrl = pending;
    openWindow();
    QSignalSpy started(m_window->browser(), &QWebEngineView::loadStarted);

    QTest::qWait(100);
    QCOMPARE(started.count(), 0);
    QVERIFY(m_window->browser()->url().isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("基金信息"));
    // Only a load that uses the address spends it.
    QCOMPARE(m_fixture->session.pendingInfoUrl, pending);
}

void FundInfoWindowTest::captionFromTitle_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("caption");
    QTest::newRow("cut before underscore") << QByteArray("<title>ABC_DEF_GHI</title><body>x</body>") << "ABC";
    QTest::newRow("25 characters") << QByteArray("<title>ABCDEFGHIJKLMNOPQRSTUVWXY</title><body>x</body>")
                                   << "ABCDEFGHIJKLMNOPQRS";
    QTest::newRow("empty title") << QByteArray("<title></title><body>x</body>") << "";
    QTest::newRow("no title") << QByteArray("<body>x</body>") << "";
    QTest::newRow("Chinese title") << QByteArray(
                                          "<meta charset=\"utf-8\"><title>华夏成长_基金档案</title><body>x</body>")
                                   << "华夏成长";
    // The scroll step fails without a body; the caption step still runs.
    QTest::newRow("no body") << QByteArray("<title>Bodiless_x</title><body><script>"
                                           "document.documentElement.removeChild(document.body);</script></body>")
                             << "Bodiless";
}

void FundInfoWindowTest::captionFromTitle()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, caption);
    const QString path =
        QStringLiteral("/caption-%1.html").arg(QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-'));
    m_server.setPage(path, page);
    m_fixture->session.pendingInfoUrl = m_server.url(path).toString();
    openWindow();
    QSignalSpy completed(m_window->browser(), &BrowserView::documentCompleted);

    QVERIFY(completed.wait(10000));

    QCOMPARE(m_window->windowTitle(), caption);
    QCOMPARE(control<QLineEdit>(QStringLiteral("Text1"))->text(), m_server.url(path).toString());
}

void FundInfoWindowTest::scrollsRightAndToTheOffset()
{
    QVERIFY(m_fixture->database.exec(QStringLiteral("UPDATE banben SET gkgundong = 150")));
    m_fixture->session.pendingInfoUrl = m_server.url(QStringLiteral("/wide.html")).toString();
    openWindow();
    QSignalSpy completed(m_window->browser(), &BrowserView::documentCompleted);
    QVERIFY(completed.wait(10000));

    const QVariantList position =
        runScript(m_window->browser()->page(),
                  QStringLiteral("[window.scrollX, window.scrollY,"
                                 " document.documentElement.scrollWidth - document.documentElement.clientWidth]"))
            .toList();
    QCOMPARE(position.size(), 3);
    QVERIFY(position.at(2).toInt() > 0);
    QCOMPARE(position.at(0).toInt(), position.at(2).toInt());
    QCOMPARE(position.at(1).toInt(), 150);
}

void FundInfoWindowTest::backAndForwardFollowTheHistory()
{
    openWindow();
    auto* back = control<QPushButton>(QStringLiteral("Command3"));
    auto* forward = control<QPushButton>(QStringLiteral("Command2"));
    goTo(QStringLiteral("/a.html"));
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    goTo(QStringLiteral("/b.html"));
    QTRY_VERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/a.html")));
    QTRY_VERIFY(forward->isEnabled());
    QTRY_VERIFY(!back->isEnabled());

    QTest::mouseClick(forward, Qt::LeftButton);
    QTRY_COMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/b.html")));
    QTRY_VERIFY(!forward->isEnabled());
    QTRY_VERIFY(back->isEnabled());
}

void FundInfoWindowTest::refusedAddressSaysWhy()
{
    openWindow();
    goTo(QStringLiteral("/a.html"));
    control<QLineEdit>(QStringLiteral("Text1"))->setText(QStringLiteral("javascript:alert(1)"));
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("不是网页地址：javascript:alert(1)")});
    QCOMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/a.html")));
}

QTEST_MAIN(FundInfoWindowTest)
#include "FundInfoWindowTest.moc"
