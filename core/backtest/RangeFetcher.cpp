/*
 * Downloads each date range's fund returns from the ranking service and stores each range once all
 * its pages have arrived. Each job is one range, one service fund type and one page. start queues
 * page 1 of every type for every range. startWaitingJobs keeps at most MaximumInFlight
 * PageFetchers busy. fetched parses each answer on a worker thread, and read files the page and
 * queues any further pages. When a range has no page outstanding, storeRange writes it through
 * RangeStore. Any error goes through stop, which aborts every request, clears m_waiting and
 * m_lists, and emits finished(error).
 */
#include "RangeFetcher.h"

#include "PageFetcher.h"
#include "ServiceRequest.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

// The timeout and size limit start at PageFetcher's own limits; the setters only affect requests
// started after they are called.
RangeFetcher::RangeFetcher(QUrl serviceBaseUrl, RangeStore& store, QObject* parent)
    : QObject(parent), m_baseUrl(std::move(serviceBaseUrl)), m_store(store),
      m_timeoutMs(PageFetcher::TransferTimeoutMs), m_maximumBytes(PageFetcher::MaximumPageBytes)
{}

RangeFetcher::~RangeFetcher()
{
    // The requests are stopped without emitting finished, and their signals are disconnected so
    // nothing reaches a destroyed fetcher.
    stopRequests();
}

void RangeFetcher::requireFund(const QString& code, const QString& refusal)
{
    m_requiredFund = code;
    m_requiredFundRefusal = refusal;
}

void RangeFetcher::start(const QList<DateRange>& ranges)
{
    // A start while a run is under way is ignored, and its ranges are dropped.
    if (m_running)
        return;
    m_running = true;
    m_ranges = ranges;
    m_stored = 0;
    m_malformed = 0;
    m_requiredFundMissing = false;
    // Each range starts with one page-1 job per type, so 3 ranges and 6 types queue 18 jobs.
    // outstanding starts at 6 per range and grows as page 1 reveals more pages.
    const int types = int(serviceFundTypes().size());
    m_lists = QList<RangeLists>(ranges.size());
    for (int range = 0; range < int(ranges.size()); ++range) {
        m_lists[range].pages = QList<QList<QList<ServiceRangeFund>>>(types);
        m_lists[range].outstanding = types;
        for (int type = 0; type < types; ++type)
            m_waiting.push_back({range, type, 1});
    }
    emit progress(0, int(ranges.size()));
    // An empty list still ends with finished(""), so finished follows every start that is not
    // ignored.
    if (ranges.isEmpty()) {
        m_running = false;
        emit finished(QString());
        return;
    }
    startWaitingJobs();
}

void RangeFetcher::cancel()
{
    // m_running is cleared before the requests stop, so no read that is still queued starts new
    // jobs, and cancel emits no finished.
    m_running = false;
    stopRequests();
}

void RangeFetcher::stopRequests()
{
    for (const std::unique_ptr<Request>& request : m_requests) {
        // Disconnecting before abort() keeps any finished signal the abort causes away from
        // fetched().
        request->fetcher->disconnect(this);
        request->fetcher->abort();
        request->fetcher->deleteLater();
        // A reading under way finishes on its own; its result goes with the watcher.
        if (request->reading) {
            request->reading->disconnect(this);
            request->reading->deleteLater();
        }
    }
    // Clearing m_requests frees the Request records; their fetchers and watchers live on as
    // children of this object until deleteLater runs.
    m_requests.clear();
    m_waiting.clear();
    m_lists.clear();
}

void RangeFetcher::startWaitingJobs()
{
    // Checking m_running stops a stopped run from starting new jobs.
    while (m_running && !m_waiting.empty() && int(m_requests.size()) < MaximumInFlight) {
        const Job job = m_waiting.front();
        m_waiting.pop_front();
        auto request = std::make_unique<Request>();
        // The lambda captures this raw pointer, which stays valid while m_requests owns it; drop
        // and stopRequests end that ownership.
        Request* r = request.get();
        r->job = job;
        r->fetcher = new PageFetcher(this);
        r->fetcher->setTransferTimeout(m_timeoutMs);
        r->fetcher->setMaximumBytes(m_maximumBytes);
        r->fetcher->setExpectedContent(QStringLiteral("排行服务的答复"));
        connect(r->fetcher, &PageFetcher::finished, this, [this, r](const FetchedPage& page) { fetched(r, page); });
        m_requests.push_back(std::move(request));
        const DateRange& range = m_ranges.at(job.range);
        const double random = QRandomGenerator::global()->generateDouble();
        r->fetcher->fetch(
            serviceRangeUrl(m_baseUrl, serviceFundTypes().at(job.type).key, job.page, range.start, range.end, random),
            {{"Referer", serviceReferer(m_baseUrl)}, {"User-Agent", ServiceUserAgent}});
    }
}

void RangeFetcher::fetched(Request* request, const FetchedPage& page)
{
    // A transfer error ends the whole run, not just this job.
    if (!page.error.isEmpty()) {
        fail(request->job, page.error);
        return;
    }
    // The body is copied into the worker so that parsing does not touch the Request. The watcher
    // belongs to this thread, so read() runs here.
    request->reading = new QFutureWatcher<ServiceRangePage>(this);
    connect(request->reading, &QFutureWatcherBase::finished, this,
            [this, request] { read(request, request->reading->result()); });
    request->reading->setFuture(QtConcurrent::run(
        [body = page.body, contentType = page.contentType] { return readServiceRangePage(body, contentType); }));
}

void RangeFetcher::read(Request* request, const ServiceRangePage& page)
{
    const Job job = request->job;
    if (!page.error.isEmpty()) {
        fail(job, page.error);
        return;
    }
    // Only page 1 gives the page count that further jobs are queued from, so only page 1 is
    // checked against MaximumPages.
    if (job.page == 1 && page.allPages > MaximumPages) {
        fail(job, QStringLiteral("答复说有 %1 页，不像是排行服务的答复。").arg(page.allPages));
        return;
    }
    RangeLists& lists = m_lists[job.range];
    QList<QList<ServiceRangeFund>>& pages = lists.pages[job.type];
    // Pages can arrive out of order: page 3 before page 2 grows the list to 3 and leaves slot 2
    // empty until page 2 is read.
    if (pages.size() < job.page)
        pages.resize(job.page);
    pages[job.page - 1] = page.funds;
    m_malformed += page.malformed;
    // The decrement comes before the further pages are added, and the zero check comes after both.
    // If the range's last page 1 reports 3 pages, outstanding goes 1→0→2, and the range is not
    // stored early.
    --lists.outstanding;
    // Further pages go first, so that the ranges under way complete before new ones begin.
    if (job.page == 1) {
        // Pushing from the highest page down leaves page 2 at the front, ahead of every other
        // range's jobs.
        for (int further = page.allPages; further >= 2; --further) {
            m_waiting.push_front({job.range, job.type, further});
            ++lists.outstanding;
        }
    }
    // Once dropped, request points to freed memory.
    drop(request);
    if (lists.outstanding == 0)
        storeRange(job.range);
    // storeRange may have stopped the run and emitted finished already, and it may have cleared
    // m_lists.
    if (!m_running)
        return;
    if (m_requests.empty() && m_waiting.empty()) {
        m_running = false;
        emit finished(QString());
        return;
    }
    startWaitingJobs();
}

void RangeFetcher::drop(Request* request)
{
    request->fetcher->deleteLater();
    if (request->reading)
        request->reading->deleteLater();
    std::erase_if(m_requests, [request](const std::unique_ptr<Request>& held) { return held.get() == request; });
}

void RangeFetcher::storeRange(int range)
{
    QList<QList<ServiceRangeFund>> listsInTypeOrder;
    for (const QList<QList<ServiceRangeFund>>& pages : std::as_const(m_lists[range].pages)) {
        QList<ServiceRangeFund>& list = listsInTypeOrder.emplace_back();
        for (const QList<ServiceRangeFund>& page : pages)
            list += page;
    }
    m_lists[range].pages.clear();
    QList<RangeFund> funds;
    // The code is checked only while no range has been stored, so only the first complete range is
    // searched. An empty code passes at once.
    bool requiredListed = m_requiredFund.isEmpty() || m_stored > 0;
    forEachFirstListed(listsInTypeOrder, [this, &funds, &requiredListed](const ServiceRangeFund& fund, int category) {
        funds.append({fund.code, fund.name, category, fund.inception, fund.rate});
        requiredListed = requiredListed || fund.code == m_requiredFund;
    });
    // This can only happen while m_stored is 0, so the refusal leaves no range stored.
    if (!requiredListed) {
        m_requiredFundMissing = true;
        stop(m_requiredFundRefusal);
        return;
    }
    // A failed store stops the run, and the ranges stored before it stay stored.
    if (!m_store.store(m_ranges.at(range), funds, QDateTime::currentDateTime())) {
        stop(QStringLiteral("不能保存 %1 的收益率：%2").arg(m_ranges.at(range).text(), m_store.errorString()));
        return;
    }
    ++m_stored;
    emit progress(m_stored, int(m_ranges.size()));
}

void RangeFetcher::fail(const Job& job, const QString& reason)
{
    stop(QStringLiteral("不能从排行服务下载 %1 的%2基金收益率：%3")
             .arg(m_ranges.at(job.range).text(), serviceFundTypes().at(job.type).label, reason));
}

void RangeFetcher::stop(const QString& error)
{
    // m_running is cleared first so that a read still under way returns instead of starting jobs.
    m_running = false;
    stopRequests();
    emit finished(error);
}
