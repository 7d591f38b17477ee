#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// An HTTP server on 127.0.0.1 for tests. A request gets the response set for its path, else the
// server's one default response. An empty response accepts the request and never answers.
class LocalHttpServer : public QObject
{
public:
    explicit LocalHttpServer(QByteArray response = {}) : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    }

    static QByteArray response(int status, const QByteArray& reason, const QByteArray& body,
                               const QByteArray& contentType = "text/plain")
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    void setResponseFor(const QByteArray& path, const QByteArray& response) { m_byPath.insert(path, response); }

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    // The request lines received so far ("GET /path HTTP/1.1").
    QList<QByteArray> requestLines() const { return m_requestLines; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    }

    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray requestLine = request.left(request.indexOf("\r\n"));
        m_requestLines.append(requestLine);
        m_pending.remove(socket);
        const QByteArray path = requestLine.split(' ').value(1);
        const QByteArray& response = m_byPath.contains(path) ? m_byPath[path] : m_response;
        if (response.isEmpty())
            return;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_response;
    QHash<QByteArray, QByteArray> m_byPath;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requestLines;
};
