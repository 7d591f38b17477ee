#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A small web server on 127.0.0.1 for the browser tests: answers each GET with the page stored for
// its path (404 otherwise) and records the paths asked for. Pages may be cached for an hour, so a
// second request for a page shows that the browser did not read it from a cache.
class PageServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit PageServer(QObject* parent = nullptr);

    // Listens on a free port; false when it cannot.
    bool start();
    void setPage(const QString& path, const QByteArray& html) { m_pages.insert(path, html); }
    QUrl url(const QString& path) const;
    QStringList requested() const { return m_requested; }

private:
    void answer();

    QHash<QString, QByteArray> m_pages;
    QStringList m_requested;
};
