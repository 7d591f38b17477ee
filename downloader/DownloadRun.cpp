#include "DownloadRun.h"

#include "Database.h"
#include "HeadingClassifier.h"
#include "PageFetcher.h"
#include "Prompt.h"
#include "ValueText.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

// The window repaints this often during an import; repainting after each of thousands of rows
// would cost more than the import itself.
constexpr qint64 RepaintIntervalMs = 50;

const RankingLayout* layoutOfPage(qsizetype index)
{
    return index == 0 ? &RankingLayout::openEnd() : &RankingLayout::closedEnd();
}

} // namespace

DownloadRun::DownloadRun(Settings settings, Prompt& prompt, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_prompt(prompt), m_fetcher(new PageFetcher(this))
{
    connect(m_fetcher, &PageFetcher::finished, this, &DownloadRun::pageArrived);
    connect(m_fetcher, &PageFetcher::received, this, [this](qint64 bytes, qint64 total) {
        // Progress in kilobytes keeps the numbers within int for any page below the size cap.
        emit progressValue(int(bytes / 1024), total > 0 ? int(total / 1024) : 0);
    });
}

void DownloadRun::start()
{
    if (m_running)
        return;
    m_running = true;
    m_cancelled = false;
    m_pages.clear();
    emit progressText(QStringLiteral("正在下载"));
    emit progressValue(0, 0);
    m_fetcher->fetch(m_settings.rankingBaseUrl.resolved(QUrl(RankingLayout::openEnd().path)));
}

void DownloadRun::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    // While a page is on its way nothing has been written yet: the run ends here. During the import
    // the next progress report stops it and the transaction is rolled back.
    if (m_pages.size() < 2) {
        m_fetcher->abort();
        finish(0, Outcome::Cancelled);
    }
}

void DownloadRun::pageArrived(const FetchedPage& page)
{
    m_pages.append(page);
    if (m_pages.size() == 1) {
        m_fetcher->fetch(m_settings.rankingBaseUrl.resolved(QUrl(RankingLayout::closedEnd().path)));
        return;
    }
    importPages();
}

bool DownloadRun::importProgress(const QString& text, int done, int total)
{
    if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= RepaintIntervalMs || done == total) {
        emit progressText(text);
        emit progressValue(done, total);
        QCoreApplication::processEvents();
        m_sinceRepaint.restart();
    }
    return !m_cancelled;
}

void DownloadRun::importPages()
{
    Database db;
    if (!db.open(m_settings.databasePath(), m_settings.databaseKey) || !db.transaction()) {
        m_prompt.notice(db.errorString());
        finish(0, Outcome::Failed);
        return;
    }
    HeadingClassifier classifier(db, m_prompt);
    RankingImport import(db, m_prompt, classifier,
                         [this](const QString& text, int done, int total) { return importProgress(text, done, total); });
    int total = 0;
    bool broken = false;
    for (qsizetype i = 0; i < m_pages.size() && !broken; ++i) {
        const ImportOutcome outcome = import.run(*layoutOfPage(i), m_pages.at(i));
        total += outcome.count;
        broken = outcome.broken;
    }

    emit progressText(QStringLiteral("下载完成"));
    if (!broken && !m_cancelled && total > FailedRunMaximum) {
        const bool committed =
            db.exec(QStringLiteral("update banben set  jijinshuju=?"), {recordDateTime(QDateTime::currentDateTime())}) &&
            db.commit();
        if (committed) {
            finish(total, Outcome::Succeeded);
            return;
        }
        m_prompt.notice(db.errorString());
    }
    db.rollback();
    if (!classifier.storeLearnedAgain())
        m_prompt.notice(classifier.errorString());
    finish(total, m_cancelled ? Outcome::Cancelled : Outcome::Failed);
}

void DownloadRun::finish(int total, Outcome outcome)
{
    m_running = false;
    m_pages.clear();
    emit finished(total, outcome);
}
