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
// The download runs in the network layer and the reading and storing on a worker thread of its own
// connection, so the window never waits. A bad answer is never stored: the stored history stays.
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

    // Opens the database for the histories, first bringing a file restored from an older backup up to the
    // current layout. Returns false and sets *error (a message for the user) when it cannot.
    static bool openDatabase(Database& db, const Settings& settings, QString* error);

    PageFetcher* fetcher() const { return m_fetcher; }

    // Starts loading with the connection `db` (opened by openDatabase), which it needs only during the
    // call: stored() follows at once (or failed()), then, when a download is needed, fetching() and later
    // fetched() or failed().
    void load(const QString& code, Database& db);
    // Reads and stores the script the site sent for the fund being loaded, on a worker thread; fetched()
    // or failed() follows.
    void readScript(const QByteArray& script);

signals:
    void stored(const NetValueHistory& history);
    void fetching();
    void fetched(const NetValueHistory& history);
    void failed(const QString& message);

private:
    void scriptArrived(const FetchedPage& page);

    Settings m_settings;
    PageFetcher* m_fetcher;
    QString m_code;
};
