#include "PageServer.h"

#include <QTcpSocket>

PageServer::PageServer(QObject* parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, &PageServer::answer);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool PageServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

QUrl PageServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void PageServer::answer()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || !socket->canReadLine())
        return;
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    const QString path =
        requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)).section(QLatin1Char('?'), 0, 0) : QString();
    m_requested.append(path);
    const auto page = m_pages.constFind(path);
    const QByteArray body = page != m_pages.constEnd() ? *page : QByteArray("<html><body>not found</body></html>");
    const QByteArray status = page != m_pages.constEnd() ? "200 OK" : "404 Not Found";
    socket->write("HTTP/1.1 " + status +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nCache-Control: max-age=3600\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}
