#include "PageFetcher.h"
#include "LocalHttpServer.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Qt's own messages while a test runs, which would otherwise only reach stderr.
class QtMessages
{
public:
    QtMessages()
    {
        s_received.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { s_received.append(message); });
    }
    ~QtMessages() { qInstallMessageHandler(m_previous); }

    QStringList received() const { return s_received; }

private:
    static inline QStringList s_received;
    QtMessageHandler m_previous;
};

// A port on 127.0.0.1 that refuses connections: one a server listened on and gave up.
QUrl refusingUrl()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(port));
}

} // namespace

class PageFetcherTest : public QObject
{
    Q_OBJECT

private slots:
    void deliversTheWholeBody()
    {
        const QByteArray body = QByteArray("0123456789").repeated(300000);
        LocalHttpServer server(LocalHttpServer::response(200, "OK", body, "text/html; charset=utf-8"));
        PageFetcher fetcher;
        QSignalSpy finished(&fetcher, &PageFetcher::finished);
        fetcher.fetch(server.url());
        QVERIFY(finished.wait(10000));
        const auto page = finished.constFirst().constFirst().value<FetchedPage>();
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QCOMPARE(page.body, body);
        QCOMPARE(page.contentType, QByteArray("text/html; charset=utf-8"));
    }

    void refusedConnectionIsNamed()
    {
        QtMessages messages;
        PageFetcher fetcher;
        QSignalSpy finished(&fetcher, &PageFetcher::finished);
        const QUrl url = refusingUrl();
        fetcher.fetch(url);
        QVERIFY(finished.wait(10000));
        const auto page = finished.constFirst().constFirst().value<FetchedPage>();
        QCOMPARE(page.error, QStringLiteral("服务器 127.0.0.1:%1 拒绝连接。").arg(url.port()));
        QVERIFY(page.noServerAnswered);
        QVERIFY2(messages.received().isEmpty(), qPrintable(messages.received().join(QLatin1Char('\n'))));
    }

    // A fetch given up between its reply's error and the reply's end (the other requests of a backtest when
    // the first one is refused): the error is the reply's only report, and Qt has nothing to warn about.
    void abortAfterTheReplysErrorReportsNothingTwice()
    {
        QtMessages messages;
        PageFetcher fetcher;
        QSignalSpy finished(&fetcher, &PageFetcher::finished);
        fetcher.fetch(refusingUrl());
        const QList<QNetworkReply*> replies = fetcher.findChildren<QNetworkReply*>();
        QCOMPARE(replies.size(), 1);
        const QPointer<QNetworkReply> reply = replies.constFirst();
        QObject::connect(reply, &QNetworkReply::errorOccurred, &fetcher, [&fetcher] { fetcher.abort(); });
        QTRY_VERIFY_WITH_TIMEOUT(reply.isNull(), 10000);
        QCOMPARE(finished.size(), 0);
        QVERIFY2(messages.received().isEmpty(), qPrintable(messages.received().join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(PageFetcherTest)
#include "PageFetcherTest.moc"
