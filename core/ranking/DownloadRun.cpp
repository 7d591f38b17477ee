/*
 * Drives one ranking download. A RankingSource reads rows on the window's thread, then a
 * QtConcurrent task writes them through SummaryWriter while a timer reports the progress. The
 * steps follow one order: start() runs the source, rowsRead() or sourceFailed() follows, written()
 * handles the end of the writing, and finish() clears m_running and emits finished(). The stop
 * flag and the count of written rows are shared pointers to atomics, so the writing thread and the
 * window's thread can both hold them.
 */
#include "DownloadRun.h"

#include "Database.h"
#include "FallbackRankingSource.h"
#include "RankingPageSource.h"
#include "RankingServiceSource.h"

#include <QDateTime>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The window shows the writing's progress this often; the writing itself never waits for it.
constexpr int WriteProgressIntervalMs = 50;

RankingSource* sourceOfSetting(const Settings& settings, Prompt& prompt)
{
    // Auto, and any value the switch does not return for, gives the fallback source.
    switch (settings.rankingSource) {
    case Settings::RankingSource::Pages:
        return new RankingPageSource(settings, prompt);
    case Settings::RankingSource::Service:
        return new RankingServiceSource(settings, prompt);
    case Settings::RankingSource::Auto:
        break;
    }
    return new FallbackRankingSource(settings, prompt);
}

} // namespace

DownloadRun::DownloadRun(Settings settings, RankingSource* source, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_source(source), m_writeProgress(new QTimer(this)),
      m_stopWriting(std::make_shared<std::atomic_bool>(false)), m_rowsWritten(std::make_shared<std::atomic_int>(0))
{
    // Parenting the source to the run deletes it with the run, which is how the run takes it over.
    m_source->setParent(this);
    connect(m_source, &RankingSource::progressText, this, &DownloadRun::progressText);
    connect(m_source, &RankingSource::progressValue, this, &DownloadRun::progressValue);
    connect(m_source, &RankingSource::rowsRead, this, &DownloadRun::rowsRead);
    connect(m_source, &RankingSource::failed, this, &DownloadRun::sourceFailed);
    m_writeProgress->setInterval(WriteProgressIntervalMs);
    connect(m_writeProgress, &QTimer::timeout, this, &DownloadRun::reportWriting);
}

DownloadRun::DownloadRun(Settings settings, Prompt& prompt, QObject* parent)
    : DownloadRun(settings, sourceOfSetting(settings, prompt), parent)
{}

DownloadRun::~DownloadRun()
{
    // Setting the stop flag makes the progress callback answer false, and waiting keeps the task
    // from outliving the watcher that holds its future.
    if (m_writing) {
        m_stopWriting->store(true);
        m_writing->waitForFinished();
    }
}

void DownloadRun::start()
{
    // A second start while running is ignored, so the source is never started twice.
    if (m_running)
        return;
    m_running = true;
    m_cancelled = false;
    m_rows = {};
    m_failureMessage.clear();
    m_source->start();
}

void DownloadRun::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    // While writing, the run cannot finish yet: the flag only asks the writer to stop, and
    // written() reports the outcome once the task returns.
    if (m_writing) {
        m_stopWriting->store(true);
        return;
    }
    m_source->cancel();
    // Before any writing, the run finishes at once with a total of 0.
    finish(0, Outcome::Cancelled);
}

void DownloadRun::sourceFailed(const QString& message)
{
    // A source may still deliver from the event loop of a box that was open when the run was cancelled;
    // the cancelled run has already finished and must not finish again.
    if (!m_running)
        return;
    m_failureMessage = message;
    finish(0, Outcome::Failed);
}

void DownloadRun::rowsRead(const SummaryRows& rows)
{
    // Rows that arrive after the run was cancelled are not written: the user closed the window.
    if (!m_running || m_cancelled)
        return;
    // The screenings work on the open-end funds: without them nothing of the run is worth keeping. Without
    // any, the source has said why; a handful is no ranking, and the run says so.
    if (!rows.openEnd || rows.openEnd->size() <= FailedRunMaximum) {
        // Example: 5 open-end funds gives a message naming 5 and 10. A missing open-end part
        // leaves the message that start() cleared, since the source has already reported.
        if (rows.openEnd) {
            m_failureMessage = QStringLiteral("%1只读到 %2 只开放式基金，不像是完整的排行（要多于 %3 只）。")
                                   .arg(m_source->name())
                                   .arg(rows.openEnd->size())
                                   .arg(FailedRunMaximum);
        }
        emit progressText(QStringLiteral("下载完成"));
        finish(rows.count(), Outcome::Failed);
        return;
    }
    m_rows = rows;
    // Reset for this run, because the same shared atomics serve every run of this object.
    m_stopWriting->store(false);
    m_rowsWritten->store(0);
    m_writing = new QFutureWatcher<WriteOutcome>(this);
    connect(m_writing, &QFutureWatcherBase::finished, this, &DownloadRun::written);
    m_writing->setFuture(QtConcurrent::run(
        [settings = m_settings, rows, stop = m_stopWriting, progress = m_rowsWritten]() -> WriteOutcome {
            Database db;
            if (!db.open(settings.databasePath(), settings.databaseKey))
                return {SummaryWriter::Result::Failed, db.errorString()};
            SummaryWriter writer(db, [&stop, &progress](int done, int) {
                progress->store(done);
                return !stop->load();
            });
            const SummaryWriter::Result result = writer.write(rows, QDateTime::currentDateTime());
            return {result, writer.errorString()};
        }));
    m_writeProgress->start();
    reportWriting();
}

void DownloadRun::reportWriting()
{
    const int done = m_rowsWritten->load();
    const int total = m_rows.count();
    const QList<FundSummaryRow>& open = *m_rows.openEnd;
    // Clamping to total - 1 keeps the index valid once every row is written. Example: 3000
    // open-end and 200 closed-end rows with 3100 done shows closed-end row 100. total is above 10
    // here because writing starts only then, and an index past the open-end part occurs only when
    // closed-end rows exist.
    const int index = std::min(done, total - 1);
    const FundSummaryRow& current = index < open.size() ? open.at(index) : m_rows.closedEnd->at(index - open.size());
    emit progressText(QStringLiteral("正在更新:") + current.name);
    emit progressValue(done, total);
}

void DownloadRun::written()
{
    m_writeProgress->stop();
    const WriteOutcome outcome = m_writing->result();
    // deleteLater, not delete, because this slot runs from the watcher's own finished signal.
    m_writing->deleteLater();
    m_writing = nullptr;
    const int total = m_rows.count();
    emit progressText(QStringLiteral("下载完成"));
    switch (outcome.result) {
    case SummaryWriter::Result::Written:
        // Set only on success, so a failed or cancelled run leaves the previous value.
        m_closedEndUpdated = m_rows.closedEnd.has_value();
        emit progressValue(total, total);
        finish(total, Outcome::Succeeded);
        return;
    case SummaryWriter::Result::Stopped:
        finish(total, Outcome::Cancelled);
        return;
    case SummaryWriter::Result::Failed:
        m_failureMessage = outcome.error;
        // A writer failure after cancel() still reports Cancelled, though the failure text is
        // kept.
        finish(total, m_cancelled ? Outcome::Cancelled : Outcome::Failed);
        return;
    }
}

void DownloadRun::finish(int total, Outcome outcome)
{
    m_running = false;
    // The timer was stopped in written() before this point, so reportWriting never reads the
    // emptied rows.
    m_rows = {};
    emit finished(total, outcome);
}
