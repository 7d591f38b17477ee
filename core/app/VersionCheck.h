#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// What the update server publishes: the version and the address of the download page.
struct PublishedVersion {
    // 0 when the file names none.
    double version = 0;
    QString downloadAddress;
};

// The program's own version, read from the main window's caption "Quillmere(v8.7)": the number after
// the letter that follows the bracket. Full-width brackets count as ASCII ones; 0 when there is none.
double versionInCaption(const QString& caption);

// Reads `banben` and `downurl` of section "Quillmere" from the text of a version file. Section and
// key names compare without case, values are trimmed and lose surrounding quotes; the version is the
// leading decimal number of its value (0 when there is none), so "8.10" reads 8.1.
PublishedVersion parseVersionFile(const QByteArray& text);

// The download page as an address to open: only an http or https address with a host; nullopt for
// anything else (a local file or a program must never be opened from what a server sent).
std::optional<QUrl> downloadPageUrl(const QString& address);

// Fetches the version file "/Quillmere/banbenupdate.txt" from the update server without blocking,
// keeps it as the local copy and compares its version with the program's own. Every failure ends the
// check silently with Outcome::Failed and leaves the local copy as it was.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Pending, Failed, UpToDate, NewerVersion };

    // localCopyPath: where the fetched file is kept ("banben.ini" in the program folder).
    VersionCheck(QUrl serverUrl, QString localCopyPath, QObject* parent = nullptr);
    ~VersionCheck() override;

    // The address of the version file on the server.
    QUrl fileUrl() const;
    // How long the transfer may stall before the check gives up.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Starts a check against the program's own version; a check already under way goes on alone.
    void start(double ownVersion);
    bool isRunning() const { return m_reply != nullptr; }

    Outcome outcome() const { return m_outcome; }
    // What the server published, once a check got the file.
    const PublishedVersion& published() const { return m_published; }
    // Why the last check failed.
    QString errorString() const { return m_errorString; }

signals:
    // The server publishes a newer version; emitted before finished().
    void newerVersionFound(const QString& downloadAddress);
    void finished();

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString& reason);
    bool saveLocalCopy(const QByteArray& body);

    QUrl m_serverUrl;
    QString m_localCopyPath;
    std::chrono::milliseconds m_timeout{15000};
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
    double m_ownVersion = 0;
    Outcome m_outcome = Outcome::Pending;
    PublishedVersion m_published;
    QString m_errorString;
};
