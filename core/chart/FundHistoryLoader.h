#pragma once

#include "NetValueHistory.h"
#include "Settings.h"

#include <QObject>
#include <QString>
#include <QUrl>

class Database;
class PageFetcher;
struct FetchedPage;

// Gets a fund's net-value history for the chart window: first what the database holds, then, when that
// is missing or older than the latest summary download, a fresh copy from the fund-information site.
// The download runs in the network layer and the reading and storing on worker threads (storing on a
// connection of its own), so the window never waits, and it draws a download as soon as it is read,
// while it is being stored. A bad answer is never stored: the stored history stays.
class FundHistoryLoader : public QObject
{
    Q_OBJECT

public:
    explicit FundHistoryLoader(Settings settings, QObject* parent = nullptr);

    // A net-value script is some hundred kilobytes; a body beyond this is no such script.
    static constexpr qint64 MaximumScriptBytes = 16 * 1024 * 1024;

    // The address of the fund's net-value script under the site's base address.
    static QUrl scriptUrl(const QUrl& base, const QString& code);
    // Whether the text can be a fund code: letters and digits only, so that it cannot change the address.
    static bool isFundCode(const QString& code);

    PageFetcher* fetcher() const { return m_fetcher; }

    // Starts loading with the connection `db` (opened by openProgramDatabase), which it needs only during the
    // call: stored() follows at once (or failed()), then, when a download is needed, fetching() and later
    // fetched() as soon as the download is read (or failed()), and notSaved() if storing it fails.
    void load(const QString& code, Database& db);
    // Fetches the fund's history whatever is stored: fetching(), then fetched() as soon as it is read and
    // saved() once it is stored (or failed(), or notSaved()).
    void fetch(const QString& code);

signals:
    void stored(const NetValueHistory& history);
    void fetching();
    void fetched(const NetValueHistory& history);
    void failed(const QString& message);
    // The downloaded history could not be stored; the stored one, if any, is kept.
    void notSaved(const QString& message);
    // The downloaded history is stored.
    void saved();

private:
    void scriptArrived(const FetchedPage& page);
    // Reads the script the site sent for the fund being loaded and stores what it read, both on a worker
    // thread: fetched() follows as soon as it is read (or failed()), and notSaved() if storing it fails.
    void readScript(const QByteArray& script);

    Settings m_settings;
    PageFetcher* m_fetcher;
    QString m_code;
};
