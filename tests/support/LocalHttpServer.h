#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// An HTTP server on 127.0.0.1 for tests. A request gets the response of the responder when one is set
// and it answers, else the response set for its path, else the server's one default response. An
// empty response accepts the request and never answers.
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
    // Chooses the response by the request target ("/path?query"); a null answer leaves the choice to the
    // responses set by path.
    void setResponder(std::function<QByteArray(const QByteArray& target)> responder)
    {
        m_responder = std::move(responder);
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    // The request lines received so far ("GET /path HTTP/1.1").
    QList<QByteArray> requestLines() const { return m_requestLines; }
    // The whole heads of the requests received so far: request line and header lines.
    QList<QByteArray> requestHeads() const { return m_requestHeads; }
    // Requests accepted without an answer whose client still holds the connection open.
    qsizetype heldOpen() const { return m_held.size(); }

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
        m_requestHeads.append(request.left(request.indexOf("\r\n\r\n")));
        m_pending.remove(socket);
        const QByteArray path = requestLine.split(' ').value(1);
        QByteArray response = m_responder ? m_responder(path) : QByteArray();
        if (response.isNull())
            response = m_byPath.contains(path) ? m_byPath[path] : m_response;
        if (response.isEmpty()) {
            m_held.insert(socket);
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { m_held.remove(socket); });
            return;
        }
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_response;
    QHash<QByteArray, QByteArray> m_byPath;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QSet<QTcpSocket*> m_held;
    QList<QByteArray> m_requestLines;
    QList<QByteArray> m_requestHeads;
    std::function<QByteArray(const QByteArray&)> m_responder;
};
