#pragma once

#include "FetchedPage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one page at a time without blocking the window. A transfer that stalls longer than the
// timeout, a body larger than the cap, an HTTP error status, a redirect loop and an address that is
// not http or https all end as a page with an error, never as a partial body.
class PageFetcher : public QObject
{
    Q_OBJECT

public:
    explicit PageFetcher(QObject* parent = nullptr);

    // The biggest page accepted. A real page of 20,000 funds is under 10 MB; reading a page at the cap
    // takes a few hundred megabytes at its peak (gumbo's tree and the table's texts), so the cap keeps a
    // hostile page from exhausting memory.
    static constexpr qint64 MaximumPageBytes = 16 * 1024 * 1024;
    static constexpr int TransferTimeoutMs = 60000;
    static constexpr int MaximumRedirects = 10;

    void setTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void setMaximumBytes(qint64 bytes) { m_maximumBytes = bytes; }
    // What the fetched text should be, named in the message about an oversized body.
    void setExpectedContent(const QString& description) { m_expectedContent = description; }

    // Starts the request with these header fields besides Qt's own; finished() follows exactly once
    // unless abort() is called first.
    void fetch(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers = {});
    void abort();

signals:
    void received(qint64 bytes, qint64 total);
    void finished(const FetchedPage& page);

private:
    void complete(QNetworkReply* reply);

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    // What has arrived of the current reply's body.
    QByteArray m_body;
    int m_timeoutMs = TransferTimeoutMs;
    qint64 m_maximumBytes = MaximumPageBytes;
    bool m_tooBig = false;
    // Tells a refusal still on its way whether its request was aborted or replaced meanwhile.
    int m_requestNumber = 0;
    QString m_expectedContent = QStringLiteral("基金排行网页");
};

// "服务器答复 HTTP 404：网页不存在": the status in the user's words, never the server's reason phrase.
QString httpStatusText(int status);
