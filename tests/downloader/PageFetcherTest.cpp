#include "PageFetcher.h"
#include "LocalHttpServer.h"
#include "QtMessages.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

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
        QVERIFY2(messages.received().isEmpty(), qPrintable(messages.text()));
    }

    // The requests still under way when the first of them is refused, given up as a backtest gives them up:
    // their replies end without a second error, which Qt would warn about.
    void givingUpTheOthersOfARefusedBatchWarnsOfNothing()
    {
        QtMessages messages;
        const QUrl url = refusingUrl();
        std::vector<std::unique_ptr<PageFetcher>> fetchers;
        QList<QPointer<QNetworkReply>> replies;
        for (int i = 0; i < 6; ++i) {
            fetchers.push_back(std::make_unique<PageFetcher>());
            fetchers.back()->fetch(url);
            replies.append(fetchers.back()->findChildren<QNetworkReply*>().constFirst());
        }
        int finished = 0;
        for (const std::unique_ptr<PageFetcher>& fetcher : fetchers) {
            QObject::connect(fetcher.get(), &PageFetcher::finished, fetcher.get(), [&] {
                ++finished;
                for (const std::unique_ptr<PageFetcher>& other : fetchers)
                    other->abort();
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(),
                                             [](const QPointer<QNetworkReply>& reply) { return reply.isNull(); }),
                                 10000);
        QCOMPARE(finished, 1);
        QVERIFY2(messages.received().isEmpty(), qPrintable(messages.text()));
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
        QVERIFY2(messages.received().isEmpty(), qPrintable(messages.text()));
    }
};

QTEST_GUILESS_MAIN(PageFetcherTest)
#include "PageFetcherTest.moc"
