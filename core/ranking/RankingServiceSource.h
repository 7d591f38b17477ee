#pragma once

#include "FetchedPage.h"
#include "RankingSource.h"
#include "ServiceLists.h"
#include "Settings.h"

#include <QDate>
#include <QList>

#include <memory>
#include <vector>

class PageFetcher;
class Prompt;
template <typename T>
class QFutureWatcher;

// The open-end fund ranking of the fund-information site's ranking service. The lists of the six fund
// types are fetched at once; each answer is read off the window's thread as it arrives, and a list's
// further pages are fetched as soon as its first page tells how many there are. The rows hold every
// fund once, with the category of its first type, and no closed-end funds: the service lists none, so
// what it reads replaces the whole summary. When any list fails, nothing is delivered and the message
// names the types with each reason once.
class RankingServiceSource : public RankingSource
{
    Q_OBJECT

public:
    RankingServiceSource(Settings settings, Prompt& prompt, QObject* parent = nullptr);
    ~RankingServiceSource() override;

    // With 30,000 funds to a page the whole list fits on one; a list of more pages than this is not
    // the service's, and fetching them all would have no end.
    static constexpr int MaximumPages = 10;

    void setTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void setMaximumBytes(qint64 bytes) { m_maximumBytes = bytes; }

    void start() override;
    void cancel() override;
    QString name() const override;

private:
    struct Request {
        int type = 0;
        int page = 1;
        PageFetcher* fetcher = nullptr;
        QFutureWatcher<ServiceListPage>* reading = nullptr;
        qint64 received = 0;
        qint64 expected = 0;
    };
    struct TypeList {
        // Page 1 first; a page not read yet is empty.
        QList<QList<ServiceFund>> pages;
        int malformed = 0;
        // Why the list cannot be used; empty while it can.
        QString failure;
        // No server answered the request of this list.
        bool unreachable = false;
        // The service refused us outright; that is said once, not for every list.
        bool accessRefused = false;
    };

    void fetch(int type, int page);
    void fetched(Request* request, const FetchedPage& page);
    void read(Request* request, const ServiceListPage& page);
    void drop(Request* request);
    void finishWhenAllArrived();
    QString failureMessage() const;
    void reportReceived();
    void stopRequests();

    Settings m_settings;
    Prompt& m_prompt;
    int m_timeoutMs;
    qint64 m_maximumBytes;
    QDate m_today;
    std::vector<std::unique_ptr<Request>> m_requests;
    QList<TypeList> m_lists;
    // Answers already read still count for the progress of the whole download.
    qint64 m_bytesOfDroppedRequests = 0;
    bool m_running = false;
    // Set by cancel(); a notice's event loop may see the user close the window before the rows go out.
    bool m_cancelled = false;
};
