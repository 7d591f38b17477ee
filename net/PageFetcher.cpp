#include "PageFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

PageFetcher::PageFetcher(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void PageFetcher::fetch(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    abort();
    m_tooBig = false;
    // Qt would read file:, data: and qrc: addresses as well; a ranking comes from a web server only.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        const int refused = ++m_requestNumber;
        QTimer::singleShot(0, this, [this, refused, url] {
            if (refused != m_requestNumber)
                return;
            FetchedPage page;
            page.error = QStringLiteral("只能从 http 或 https 地址下载：%1").arg(url.toDisplayString());
            emit finished(page);
        });
        return;
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(m_timeoutMs);
    request.setMaximumRedirectsAllowed(MaximumRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 bytes, qint64 total) {
        if (bytes > m_maximumBytes || total > m_maximumBytes) {
            m_tooBig = true;
            reply->abort();
            return;
        }
        emit received(bytes, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { complete(reply); });
}

void PageFetcher::abort()
{
    ++m_requestNumber;
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PageFetcher::complete(QNetworkReply* reply)
{
    reply->deleteLater();
    if (m_reply != reply)
        return;
    m_reply.clear();
    FetchedPage page;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_tooBig) {
        page.error =
            QStringLiteral("网页超过 %1 MB，不像是%2。").arg(m_maximumBytes / (1024 * 1024)).arg(m_expectedContent);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        page.error = QStringLiteral("下载超时：服务器 %1 秒内没有送来数据。").arg(m_timeoutMs / 1000);
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        page.error = QStringLiteral("网页地址反复转向，无法下载：%1").arg(reply->url().toString());
    } else if (status >= 400) {
        page.error = QStringLiteral("服务器答复 HTTP %1：%2")
                         .arg(status)
                         .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        page.error = reply->errorString();
    } else {
        page.body = reply->readAll();
        page.contentType = reply->rawHeader("Content-Type");
    }
    emit finished(page);
}
