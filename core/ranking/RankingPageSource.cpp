/*
 * Drives the site's two ranking pages through fetch, off-thread parse and in-order reading. Index
 * 0 uses the open-end layout and index 1 the closed-end layout. Each Page slot holds its fetcher,
 * its byte counts, a fetched page waiting for the parser, the parse watcher and the parsed rows.
 * pageFetched either starts a parse or parks the page; each finished parse starts the next parked
 * page and calls readArrivedPages, which consumes rows strictly in index order through
 * m_nextToRead. rowsRead goes out only when both pages have been read while m_running is still
 * set.
 */
#include "RankingPageSource.h"

#include "Database.h"
#include "HeadingClassifier.h"
#include "PageFetcher.h"
#include "RankingReader.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

const RankingLayout& layoutOfPage(int index)
{
    // Every index other than 0 gets the closed-end layout; the loops only pass 0 and 1.
    return index == 0 ? RankingLayout::openEnd() : RankingLayout::closedEnd();
}

} // namespace

RankingPageSource::RankingPageSource(Settings settings, Prompt& prompt, QObject* parent)
    : RankingSource(parent), m_settings(std::move(settings)), m_prompt(prompt)
{
    // The fetchers live as long as the source and are reused by every run. The lambdas capture the
    // index and look the slot up again on each signal.
    for (int i = 0; i < int(m_pages.size()); ++i) {
        Page& page = m_pages[i];
        page.fetcher = new PageFetcher(this);
        connect(page.fetcher, &PageFetcher::finished, this,
                [this, i](const FetchedPage& fetched) { pageFetched(i, fetched); });
        connect(page.fetcher, &PageFetcher::received, this, [this, i](qint64 bytes, qint64 total) {
            m_pages[i].received = bytes;
            m_pages[i].expected = total;
            reportReceived();
        });
    }
}

RankingPageSource::~RankingPageSource()
{
    stopPages();
}

void RankingPageSource::setTransferTimeout(int milliseconds)
{
    for (Page& page : m_pages)
        page.fetcher->setTransferTimeout(milliseconds);
}

void RankingPageSource::setMaximumBytes(qint64 bytes)
{
    for (Page& page : m_pages)
        page.fetcher->setMaximumBytes(bytes);
}

void RankingPageSource::start()
{
    // A page is still being read in a box's event loop of a cancelled run; its rows must stay.
    if (m_running || m_reading)
        return;
    m_running = true;
    // m_read starts empty, so a page skipped in this run leaves its part empty.
    m_read = {};
    m_openEndUnavailable = false;
    m_nextToRead = 0;
    emit progressText(QStringLiteral("正在下载"));
    emit progressValue(0, 0);
    for (int i = 0; i < int(m_pages.size()); ++i) {
        Page& page = m_pages[i];
        page.received = 0;
        page.expected = 0;
        // A page parked or parsed in an earlier run must not be read again, so both are cleared
        // before the new fetch.
        page.waiting.reset();
        page.rows.reset();
        page.fetcher->fetch(m_settings.rankingBaseUrl.resolved(QUrl(layoutOfPage(i).path)));
    }
}

QString RankingPageSource::name() const
{
    return QStringLiteral("排行网页");
}

void RankingPageSource::cancel()
{
    m_running = false;
    stopPages();
}

void RankingPageSource::stopPages()
{
    for (Page& page : m_pages) {
        page.fetcher->abort();
        page.waiting.reset();
        // A parse already under way finishes on its own; its result is dropped with the watcher.
        if (page.parsing) {
            // Disconnecting first keeps the finished lambda from storing a stale result and
            // starting another parse.
            page.parsing->disconnect(this);
            page.parsing->deleteLater();
            // With the pointer cleared, pageFetched in a later run sees no parse under way.
            page.parsing = nullptr;
        }
    }
}

void RankingPageSource::reportReceived()
{
    qint64 received = 0;
    qint64 expected = 0;
    bool sizesKnown = true;
    for (const Page& page : m_pages) {
        received += page.received;
        expected += page.expected;
        // A single page whose size is unknown (expected 0 or less) makes the reported maximum 0.
        // Pages at 204800/614400 and 102400/409600 bytes report 300 of 1000.
        sizesKnown = sizesKnown && page.expected > 0;
    }
    // Progress in kilobytes keeps the numbers within int for any page below the size cap.
    emit progressValue(int(received / 1024), sizesKnown ? int(expected / 1024) : 0);
}

void RankingPageSource::pageFetched(int index, const FetchedPage& fetched)
{
    // At most one parse runs at a time. If either page is being parsed, this one is parked in its
    // slot and started when that parse finishes.
    for (const Page& page : m_pages) {
        if (page.parsing) {
            m_pages[index].waiting = fetched;
            return;
        }
    }
    parse(index, fetched);
}

void RankingPageSource::parse(int index, const FetchedPage& fetched)
{
    // Parsing has no measure of its progress: the bar shows that work goes on.
    emit progressValue(0, 0);
    Page& page = m_pages[index];
    page.parsing = new QFutureWatcher<PageRows>(this);
    connect(page.parsing, &QFutureWatcherBase::finished, this, [this, index] {
        Page& parsed = m_pages[index];
        // The rows are stored before another parse starts. The parked page is taken out with
        // exchange, so it can never be parsed twice.
        parsed.rows = parsed.parsing->result();
        parsed.parsing->deleteLater();
        parsed.parsing = nullptr;
        for (int other = 0; other < int(m_pages.size()); ++other) {
            if (std::optional<FetchedPage> waiting = std::exchange(m_pages[other].waiting, std::nullopt)) {
                parse(other, *waiting);
                break;
            }
        }
        readArrivedPages();
    });
    // The fetched page is captured by value, so the worker never touches this object or its slots.
    page.parsing->setFuture(QtConcurrent::run([index, fetched] { return readPageRows(layoutOfPage(index), fetched); }));
}

void RankingPageSource::readArrivedPages()
{
    // A box's event loop may deliver the other page; the outer call reads it in turn.
    if (m_reading)
        return;
    m_reading = true;
    // Rows are read in index order. A closed-end page parsed first waits in its slot until the
    // open-end page's rows arrive.
    while (m_running && m_nextToRead < int(m_pages.size()) && m_pages[m_nextToRead].rows) {
        const int index = m_nextToRead++;
        const RankingLayout& layout = layoutOfPage(index);
        const PageRows& page = *m_pages[index].rows;
        if (index == 0)
            m_openEndUnavailable = !page.refusal.isEmpty();
        // Opened only for a page whose headings are classified and that was not refused; otherwise
        // the classifier is given an unopened database.
        Database db;
        if (layout.classifiesHeadings && page.refusal.isEmpty()) {
            if (!db.open(m_settings.databasePath(), m_settings.databaseKey)) {
                // m_reading is cleared before cancel and failed, so a later start is not blocked.
                m_reading = false;
                cancel();
                emit failed(db.errorString());
                return;
            }
            emit progressText(QStringLiteral("已找到数据，正在更新。"));
        }
        HeadingClassifier classifier(db, m_prompt);
        RankingReader reader(m_prompt, classifier, [this] { return m_running; });
        QList<FundSummaryRow> rows;
        const RankingReader::Result result = reader.read(layout, page, rows);
        if (result == RankingReader::Result::Stopped) {
            m_reading = false;
            return;
        }
        if (result == RankingReader::Result::Failed) {
            m_reading = false;
            cancel();
            emit failed(reader.errorString());
            return;
        }
        // Skipped leaves this part of m_read empty, as start reset it.
        if (result == RankingReader::Result::Read)
            (index == 0 ? m_read.openEnd : m_read.closedEnd) = std::move(rows);
    }
    m_reading = false;
    // Reached only after a full pass with m_running still set, so a cancelled run emits nothing.
    // The parsed rows are released before the signal goes out.
    if (m_running && m_nextToRead == int(m_pages.size())) {
        m_running = false;
        for (Page& page : m_pages)
            page.rows.reset();
        emit rowsRead(m_read);
    }
}
