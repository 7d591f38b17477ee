/*
 * Fetches every fund-type list of the service at once, page 1 of each first, and keeps each
 * request in m_requests until it is dropped. A fetched answer is read on a worker thread; read
 * stores its funds by page number, and page 1 queues the list's further pages. Each drop adds its
 * bytes to m_bytesOfDroppedRequests and calls finishWhenAllArrived. Once no request is left, that
 * call either reports the failures of all lists in one message or merges the lists into rows. Each
 * list keeps only its first failure.
 */
#include "RankingServiceSource.h"

#include "PageFetcher.h"
#include "Prompt.h"
#include "ServiceRequest.h"

#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString ServerMissing = QStringLiteral("找不到服务器,请稍后再试!");
const QString NoRankingData = QStringLiteral("不能下载基金评级数据，请稍后再试！");

} // namespace

RankingServiceSource::RankingServiceSource(Settings settings, Prompt& prompt, QObject* parent)
    : RankingSource(parent), m_settings(std::move(settings)), m_prompt(prompt),
      m_timeoutMs(PageFetcher::TransferTimeoutMs), m_maximumBytes(PageFetcher::MaximumPageBytes)
{}

RankingServiceSource::~RankingServiceSource()
{
    stopRequests();
}

QString RankingServiceSource::name() const
{
    return QStringLiteral("排行服务");
}

void RankingServiceSource::start()
{
    if (m_running)
        return;
    m_running = true;
    m_cancelled = false;
    // Every request of the run builds its URL with this same date.
    m_today = QDate::currentDate();
    // One TypeList per service type, indexed like serviceFundTypes(); the previous run's lists are
    // replaced.
    m_lists = QList<TypeList>(serviceFundTypes().size());
    m_bytesOfDroppedRequests = 0;
    emit progressText(QStringLiteral("正在从排行服务下载"));
    emit progressValue(0, 0);
    for (int type = 0; type < int(m_lists.size()); ++type)
        fetch(type, 1);
}

void RankingServiceSource::cancel()
{
    m_running = false;
    m_cancelled = true;
    stopRequests();
}

void RankingServiceSource::stopRequests()
{
    for (const std::unique_ptr<Request>& request : m_requests) {
        request->fetcher->abort();
        request->fetcher->deleteLater();
        // A reading already under way finishes on its own; its result is dropped with the watcher.
        if (request->reading) {
            request->reading->disconnect(this);
            request->reading->deleteLater();
        }
    }
    // Once the list is cleared, no request remains to be dropped, so this run never reaches
    // finishWhenAllArrived.
    m_requests.clear();
}

void RankingServiceSource::fetch(int type, int page)
{
    auto request = std::make_unique<Request>();
    // The raw pointer identifies the request in the lambdas and in drop, while the unique_ptr in
    // m_requests owns it.
    Request* r = request.get();
    r->type = type;
    r->page = page;
    r->fetcher = new PageFetcher(this);
    r->fetcher->setTransferTimeout(m_timeoutMs);
    r->fetcher->setMaximumBytes(m_maximumBytes);
    connect(r->fetcher, &PageFetcher::finished, this,
            [this, r](const FetchedPage& fetchedPage) { fetched(r, fetchedPage); });
    connect(r->fetcher, &PageFetcher::received, this, [this, r](qint64 bytes, qint64 total) {
        r->received = bytes;
        r->expected = total;
        reportReceived();
    });
    // Stored before the fetch starts, so m_requests is never empty while an answer is still
    // outstanding.
    m_requests.push_back(std::move(request));
    const QUrl& base = m_settings.serviceBaseUrl;
    const double random = QRandomGenerator::global()->generateDouble();
    r->fetcher->fetch(serviceListUrl(base, serviceFundTypes().at(type).key, page, m_today, random),
                      {{"Referer", serviceReferer(base)}, {"User-Agent", ServiceUserAgent}});
}

void RankingServiceSource::reportReceived()
{
    // Dropped requests count as fully received: their received bytes go into both sums, so the
    // totals do not fall when a request leaves m_requests.
    qint64 received = m_bytesOfDroppedRequests;
    qint64 expected = m_bytesOfDroppedRequests;
    bool sizesKnown = true;
    for (const std::unique_ptr<Request>& request : m_requests) {
        received += request->received;
        expected += request->expected;
        sizesKnown = sizesKnown && request->expected > 0;
    }
    // Progress in kilobytes keeps the numbers within int for any answer below the size cap.
    emit progressValue(int(received / 1024), sizesKnown ? int(expected / 1024) : 0);
}

void RankingServiceSource::fetched(Request* request, const FetchedPage& fetchedPage)
{
    if (!fetchedPage.error.isEmpty()) {
        TypeList& list = m_lists[request->type];
        // Only the list's first failure is kept; later failures from its other pages are dropped.
        if (list.failure.isEmpty()) {
            list.failure = fetchedPage.error;
            list.unreachable = fetchedPage.noServerAnswered;
        }
        drop(request);
        return;
    }
    request->reading = new QFutureWatcher<ServiceListPage>(this);
    connect(request->reading, &QFutureWatcherBase::finished, this,
            [this, request] { read(request, request->reading->result()); });
    // The body and content type are copied into the lambda, so the worker holds neither the
    // FetchedPage nor the request.
    request->reading->setFuture(QtConcurrent::run([body = fetchedPage.body, contentType = fetchedPage.contentType] {
        return readServiceListPage(body, contentType);
    }));
}

void RankingServiceSource::read(Request* request, const ServiceListPage& page)
{
    TypeList& list = m_lists[request->type];
    if (!page.error.isEmpty()) {
        if (list.failure.isEmpty()) {
            list.failure = page.error;
            list.accessRefused = page.accessRefused;
        }
    } else {
        // Pages may arrive in any order, so the list grows to the page's number and leaves the
        // gaps empty. If page 3 arrives first, pages becomes [empty, empty, funds].
        if (list.pages.size() < request->page)
            list.pages.resize(request->page);
        list.pages[request->page - 1] = page.funds;
        list.malformed += page.malformed;
        // Only page 1 queues the other pages, and only when the count is at most MaximumPages: a
        // page 1 reporting 3 pages fetches pages 2 and 3. An answer with an error queues nothing.
        if (request->page == 1 && page.allPages > MaximumPages)
            list.failure = QStringLiteral("答复说有 %1 页，不像是排行服务的答复。").arg(page.allPages);
        else if (request->page == 1) {
            for (int further = 2; further <= page.allPages; ++further)
                fetch(request->type, further);
        }
    }
    drop(request);
}

void RankingServiceSource::drop(Request* request)
{
    // Counted before the request is erased, so its bytes keep counting in reportReceived.
    m_bytesOfDroppedRequests += request->received;
    request->fetcher->deleteLater();
    if (request->reading)
        request->reading->deleteLater();
    // The Request is freed here, so nothing may use it after drop returns.
    std::erase_if(m_requests, [request](const std::unique_ptr<Request>& held) { return held.get() == request; });
    finishWhenAllArrived();
}

void RankingServiceSource::finishWhenAllArrived()
{
    // Waits while any request is still held, including a further page that read has just queued
    // before dropping page 1.
    if (!m_running || !m_requests.empty())
        return;
    m_running = false;
    const QString failure = failureMessage();
    int malformed = 0;
    QList<QList<ServiceFund>> lists;
    for (const TypeList& list : std::as_const(m_lists)) {
        malformed += list.malformed;
        QList<ServiceFund> funds;
        for (const QList<ServiceFund>& page : list.pages)
            funds += page;
        lists.append(funds);
    }
    m_lists.clear();
    if (!failure.isEmpty()) {
        emit failed(failure);
        return;
    }
    // Each list's funds come in page order, and the lists are indexed like serviceFundTypes().
    const QList<FundSummaryRow> rows = mergeServiceLists(lists);
    emit progressText(QStringLiteral("已从排行服务读到%1只基金").arg(rows.size()));
    if (malformed > 0)
        m_prompt.notice(QStringLiteral("排行服务有 %1 条基金数据的格式不对，没有导入。").arg(malformed));
    // m_running is already false at this point, so only m_cancelled can show a cancel that arrived
    // while the notice was open.
    if (m_cancelled)
        return;
    // The service lists no closed-end funds: an empty closed-end part replaces their old rows too.
    emit rowsRead(SummaryRows{rows, QList<FundSummaryRow>()});
}

QString RankingServiceSource::failureMessage() const
{
    const QList<ServiceFundType>& types = serviceFundTypes();
    bool failed = false;
    // Stays true only if every failed list got no server answer; one failed list that did get an
    // answer switches the first line to the other message.
    bool unreachable = true;
    QString accessRefusal;
    // Reasons in the order of the first list that gave each, with every list that gave it.
    QStringList reasons;
    QList<QStringList> listsOfReason;
    for (qsizetype t = 0; t < m_lists.size(); ++t) {
        const TypeList& list = m_lists.at(t);
        if (list.failure.isEmpty())
            continue;
        failed = true;
        unreachable = unreachable && list.unreachable;
        // Access refusals are not grouped by list; if several lists give one, the text of the last
        // such list is shown.
        if (list.accessRefused) {
            accessRefusal = list.failure;
            continue;
        }
        const qsizetype at = reasons.indexOf(list.failure);
        if (at < 0) {
            reasons.append(list.failure);
            listsOfReason.append({types.at(t).label});
        } else {
            listsOfReason[at].append(types.at(t).label);
        }
    }
    if (!failed)
        return {};
    // Lists A and B failing with reason R and list C with reason S give the lead line, then
    // "A、B：R", then "C：S".
    QStringList lines{unreachable ? ServerMissing : NoRankingData};
    if (!accessRefusal.isEmpty())
        lines.append(accessRefusal);
    for (qsizetype r = 0; r < reasons.size(); ++r)
        lines.append(listsOfReason.at(r).join(QStringLiteral("、")) + QStringLiteral("：") + reasons.at(r));
    return lines.join(QLatin1Char('\n'));
}
