#include "PageFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 ReadBufferBytes = 1024 * 1024;

// Whether the error means that no server was reached, as opposed to an answer that was unusable.
bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// Qt's error texts are English (and the server's reason phrase is whatever it sends); the user reads
// Chinese.
QString networkErrorText(QNetworkReply::NetworkError error, const QUrl& url)
{
    const QString server = url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器 %1 拒绝连接。").arg(server);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器 %1。").arg(server);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接服务器 %1 超时。").arg(server);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器 %1 没有答复就断开了连接。").arg(server);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("与服务器 %1 建立安全连接失败。").arg(server);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("网络暂时不通。");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("连接不上代理服务器。");
    default:
        return QStringLiteral("网络错误（Qt 错误代码 %1）。").arg(int(error));
    }
}

// A size cap as a reader takes it in: "16 MB", or "97 KB" below a megabyte (never "0 MB").
QString sizeText(qint64 bytes)
{
    constexpr qint64 Megabyte = 1024 * 1024;
    if (bytes >= Megabyte)
        return QStringLiteral("%1 MB").arg(bytes / Megabyte);
    return QStringLiteral("%1 KB").arg(std::max<qint64>(1, bytes / 1024));
}

} // namespace

QString httpStatusText(int status)
{
    const QString answer = QStringLiteral("服务器答复 HTTP %1").arg(status);
    switch (status) {
    case 404:
        return answer + QStringLiteral("：网页不存在");
    case 502:
        return answer + QStringLiteral("：网关错误");
    case 503:
        return answer + QStringLiteral("：服务暂时不可用");
    default:
        return answer;
    }
}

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
    reply->setReadBufferSize(ReadBufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 bytes, qint64 total) {
        if (bytes > m_maximumBytes || total > m_maximumBytes) {
            m_tooBig = true;
            m_body.clear();
            reply->abort();
            return;
        }
        emit received(bytes, total);
    });
    // The body is taken over as it arrives rather than read whole at the end, which would hold it twice
    // for a moment: once in the reply's buffer and once read out.
    connect(reply, &QIODevice::readyRead, this, [this, reply] {
        if (m_body.isEmpty()) {
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (declared > 0 && declared <= m_maximumBytes)
                m_body.reserve(declared);
        }
        m_body += reply->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { complete(reply); });
}

void PageFetcher::abort()
{
    ++m_requestNumber;
    m_body.clear();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        // Not aborted: Qt's network thread may have seen the reply fail already (a refused connection) and
        // sent word that has not arrived yet, and that word after an abort is a second error, which Qt
        // reports with a warning on stderr. Deleting the reply ends its transfer just the same and drops
        // any word still on its way.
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
        page.error = QStringLiteral("网页超过 %1，不像是%2。").arg(sizeText(m_maximumBytes), m_expectedContent);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        page.error = QStringLiteral("下载超时：服务器 %1 秒内没有送来数据。").arg(m_timeoutMs / 1000);
        // A server that sent its status line and then stalled did answer.
        page.noServerAnswered = status == 0;
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        page.error = QStringLiteral("网页地址反复转向，无法下载：%1").arg(reply->url().toString());
    } else if (status >= 400) {
        page.error = httpStatusText(status);
    } else if (reply->error() != QNetworkReply::NoError) {
        page.error = networkErrorText(reply->error(), reply->url());
        page.noServerAnswered = status == 0 && isUnreachable(reply->error());
    } else {
        m_body += reply->readAll();
        page.body = std::exchange(m_body, QByteArray());
        page.contentType = reply->rawHeader("Content-Type");
    }
    m_body.clear();
    emit finished(page);
}
