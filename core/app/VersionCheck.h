#pragma once

#include "PageFetcher.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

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
// keeps it as the local copy and compares its version with the program's own. A failure ends the check
// with Outcome::Failed and the reason in Chinese in errorString(), and leaves the local copy as it was.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Pending, Failed, UpToDate, NewerVersion };

    // localCopyPath: where the fetched file is kept ("banben.ini" in the program folder).
    VersionCheck(QUrl serverUrl, QString localCopyPath, QObject* parent = nullptr);

    // The address of the version file on the server.
    QUrl fileUrl() const;
    // How long the transfer may stall before the check gives up.
    void setTimeout(std::chrono::milliseconds timeout);

    // Starts a check against the program's own version; a check already under way goes on alone.
    void start(double ownVersion);
    bool isRunning() const { return m_running; }

    Outcome outcome() const { return m_outcome; }
    // What the server published, once a check got the file.
    const PublishedVersion& published() const { return m_published; }
    // Why the last check failed: the server could not be reached or answered with an error, the file is
    // too large to be a version file, or the local copy could not be written.
    QString errorString() const { return m_errorString; }

signals:
    // The server publishes a newer version; emitted before finished().
    void newerVersionFound(const QString& downloadAddress);
    void finished();

private:
    void fetched(const FetchedPage& page);
    void fail(const QString& reason);

    QUrl m_serverUrl;
    QString m_localCopyPath;
    PageFetcher* m_fetcher;
    bool m_running = false;
    double m_ownVersion = 0;
    Outcome m_outcome = Outcome::Pending;
    PublishedVersion m_published;
    QString m_errorString;
};
