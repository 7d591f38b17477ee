/*
 * Gets a fund's net-value history to the chart window in up to three steps. `load()` reads the
 * stored history on the caller's connection and emits it, then calls `fetch()` when the store says
 * it is missing or stale. `fetch()` asks the PageFetcher for the fund's script, and
 * `scriptArrived()` hands the body to `readScript()`. `readScript()` parses it on a worker thread,
 * emits `fetched()`, then stores it on a second worker through a connection opened from the copied
 * settings. `m_code` holds the fund of the latest request, and each reading captures its own copy
 * so it is stored under the right fund.
 */
#include "FundHistoryLoader.h"

#include "Database.h"
#include "FundHistoryStore.h"
#include "NetValueScript.h"
#include "PageFetcher.h"
#include "ProgramDatabase.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The reader's result: `error` is empty exactly when `history` holds the parsed points.
struct ReadOutcome {
    NetValueHistory history;
    QString error;
};

// Runs on a worker thread.
ReadOutcome readScriptText(const QString& code, const QByteArray& script)
{
    NetValueScript reader;
    auto history = reader.read(script, code);
    // A failed read leaves `history` empty and carries the reader's own message.
    return history ? ReadOutcome{std::move(*history), {}} : ReadOutcome{{}, reader.errorString()};
}

// Runs on a worker thread; the error, empty when the history was stored.
QString storeHistory(const Settings& settings, const QString& code, const NetValueHistory& history)
{
    // The worker opens a connection of its own from the settings; the window's connection passed
    // to `load()` is not used here.
    Database db;
    QString error;
    if (openProgramDatabase(db, settings, &error)) {
        FundHistoryStore store(db);
        // The current time is recorded as the fetch stamp that `needsFetch()` later compares with
        // the summary download.
        if (store.replace(code, history, QDateTime::currentDateTime()))
            return {};
        error = store.errorString();
    }
    // Reached both when the connection cannot be opened and when `replace()` fails, with that
    // step's message.
    return QStringLiteral("不能保存基金 %1 的净值：%2").arg(code, error);
}

} // namespace

FundHistoryLoader::FundHistoryLoader(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_fetcher(new PageFetcher(this))
{
    // A body longer than 16 MiB is refused by the fetcher rather than read.
    m_fetcher->setMaximumBytes(MaximumScriptBytes);
    m_fetcher->setExpectedContent(QStringLiteral("基金净值数据"));
    connect(m_fetcher, &PageFetcher::finished, this, &FundHistoryLoader::scriptArrived);
}

bool FundHistoryLoader::isFundCode(const QString& code)
{
    // Anchored at both ends, so the whole text must be 1 to 12 letters or digits: "000001" passes;
    // "../x", "a b" and the empty text fail.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z]{1,12}$"));
    return pattern.match(code).hasMatch();
}

QUrl FundHistoryLoader::scriptUrl(const QUrl& base, const QString& code)
{
    QUrl url = base;
    QString path = base.path();
    // Trailing slashes are dropped so base paths "/api/" and "/api" both give
    // "/api/pingzhongdata/000001.js".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/pingzhongdata/") + code + QStringLiteral(".js"));
    // Any query or fragment of the base would otherwise follow the script's path.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void FundHistoryLoader::load(const QString& code, Database& db)
{
    // Stops a download still running for an earlier request before `m_code` is set to the new
    // fund.
    m_fetcher->abort();
    m_code = code;
    if (!isFundCode(code)) {
        emit failed(QStringLiteral("“%1”不是基金代码。").arg(code));
        return;
    }
    FundHistoryStore store(db);
    const auto history = store.load(code);
    const auto stale = store.needsFetch(code);
    // Either query failing ends the load with the store's message. An empty history, meaning none
    // is stored, still counts as a success, and `needsFetch()` then returns true.
    if (!history || !stale) {
        emit failed(store.errorString());
        return;
    }
    emit stored(*history);
    // `fetch()` checks the code and aborts again, which repeats harmlessly what was done above.
    if (*stale)
        fetch(code);
}

void FundHistoryLoader::fetch(const QString& code)
{
    m_fetcher->abort();
    m_code = code;
    if (!isFundCode(code)) {
        emit failed(QStringLiteral("“%1”不是基金代码。").arg(code));
        return;
    }
    emit fetching();
    m_fetcher->fetch(scriptUrl(m_settings.serviceBaseUrl, code));
}

void FundHistoryLoader::scriptArrived(const FetchedPage& page)
{
    // A download error leaves the stored history as it was; nothing is read or stored.
    if (!page.error.isEmpty()) {
        emit failed(QStringLiteral("不能下载基金 %1 的净值：%2").arg(m_code, page.error));
        return;
    }
    readScript(page.body);
}

void FundHistoryLoader::readScript(const QByteArray& script)
{
    // The fund of this script, whatever load() is asked for meanwhile.
    const QString code = m_code;
    // The watcher is parented to the loader and deleted once its result has been taken.
    auto* reading = new QFutureWatcher<ReadOutcome>(this);
    connect(reading, &QFutureWatcher<ReadOutcome>::finished, this, [this, reading, code] {
        const ReadOutcome outcome = reading->result();
        reading->deleteLater();
        if (!outcome.error.isEmpty()) {
            emit failed(outcome.error);
            return;
        }
        // Drawn at once; the disk write follows on the worker.
        emit fetched(outcome.history);
        auto* storing = new QFutureWatcher<QString>(this);
        connect(storing, &QFutureWatcher<QString>::finished, this, [this, storing] {
            const QString error = storing->result();
            storing->deleteLater();
            if (error.isEmpty())
                emit saved();
            else
                emit notSaved(error);
        });
        // The settings, the code captured above and the history are passed to the worker with the
        // call.
        storing->setFuture(QtConcurrent::run(storeHistory, m_settings, code, outcome.history));
    });
    // The code and script are given to the worker with the call, so a later `load()` changing
    // `m_code` does not affect this reading.
    reading->setFuture(QtConcurrent::run(readScriptText, code, script));
}
