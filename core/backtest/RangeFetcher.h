#pragma once

#include "DateRange.h"
#include "FetchedPage.h"
#include "RangeStore.h"
#include "ServiceLists.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <deque>
#include <memory>
#include <vector>

class PageFetcher;
template <typename T>
class QFutureWatcher;

// Fetches the returns over date ranges from the ranking service and stores each range as soon as all
// six type lists of it have arrived, so that a range is stored whole or not at all. At most six
// requests are in flight; answers are read off the calling thread. Cancelling, or destroying the
// fetcher, stores nothing more. A fund the fetch needs (a followed screen's benchmark) is looked for in
// the first range that arrives whole, before it is stored.
class RangeFetcher : public QObject
{
    Q_OBJECT

public:
    RangeFetcher(QUrl serviceBaseUrl, RangeStore& store, QObject* parent = nullptr);
    ~RangeFetcher() override;

    static constexpr int MaximumInFlight = 6;
    // A list of more pages than this is not the service's.
    static constexpr int MaximumPages = 10;

    void setTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void setMaximumBytes(qint64 bytes) { m_maximumBytes = bytes; }

    // The fund the service must list, for the next start(): the service lists a fund in every range's
    // answer (with or without a return over it) or in none, so the first range that arrives whole settles
    // it. When that range does not list the code, the fetch stops with no range stored, finished(refusal)
    // follows (refusal is the message for the user, never empty) and requiredFundMissing() is true. An
    // empty code requires nothing.
    void requireFund(const QString& code, const QString& refusal);
    bool requiredFundMissing() const { return m_requiredFundMissing; }

    // Fetches and stores the ranges; finished() follows once unless cancel() comes first.
    void start(const QList<DateRange>& ranges);
    void cancel();
    bool isRunning() const { return m_running; }
    // Records skipped because they were no fund or had a return that is no number.
    int malformed() const { return m_malformed; }

signals:
    void progress(int storedRanges, int totalRanges);
    // error is empty when every range was stored; otherwise it names the range and the list, and the
    // ranges stored before stay stored, or it is the refusal of requireFund() and none was stored.
    void finished(const QString& error);

private:
    struct Job {
        int range = 0;
        int type = 0;
        int page = 1;
    };
    struct Request {
        Job job;
        PageFetcher* fetcher = nullptr;
        QFutureWatcher<ServiceRangePage>* reading = nullptr;
    };
    struct RangeLists {
        // Per type, its pages in order; a page not read yet is empty.
        QList<QList<QList<ServiceRangeFund>>> pages;
        // Pages still to arrive, of every type.
        int outstanding = 0;
    };

    void startWaitingJobs();
    void fetched(Request* request, const FetchedPage& page);
    void read(Request* request, const ServiceRangePage& page);
    void drop(Request* request);
    void storeRange(int range);
    void fail(const Job& job, const QString& reason);
    void stop(const QString& error);
    void stopRequests();

    QUrl m_baseUrl;
    RangeStore& m_store;
    int m_timeoutMs;
    qint64 m_maximumBytes;
    QList<DateRange> m_ranges;
    QList<RangeLists> m_lists;
    std::deque<Job> m_waiting;
    std::vector<std::unique_ptr<Request>> m_requests;
    int m_stored = 0;
    int m_malformed = 0;
    QString m_requiredFund;
    QString m_requiredFundRefusal;
    bool m_requiredFundMissing = false;
    bool m_running = false;
};
