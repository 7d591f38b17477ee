/*
 * Puts a page source and a service source behind one RankingSource, forwarding the progress of
 * both and routing their results. Only the page source talks through m_pagesPrompt, which holds
 * its notices back; the service gets the plain prompt, so its notices show at once. m_active
 * records which source is being read, so name() and sourceFailed() describe that source.
 */
#include "FallbackRankingSource.h"

#include "RankingPageSource.h"
#include "RankingServiceSource.h"

FallbackRankingSource::FallbackRankingSource(const Settings& settings, Prompt& prompt, QObject* parent)
    : RankingSource(parent), m_pagesPrompt(prompt), m_pages(new RankingPageSource(settings, m_pagesPrompt, this)),
      m_service(new RankingServiceSource(settings, prompt, this)), m_active(m_pages)
{
    for (RankingSource* source : {static_cast<RankingSource*>(m_pages), static_cast<RankingSource*>(m_service)}) {
        connect(source, &RankingSource::progressText, this, &RankingSource::progressText);
        connect(source, &RankingSource::progressValue, this, &RankingSource::progressValue);
        connect(source, &RankingSource::failed, this, &FallbackRankingSource::sourceFailed);
    }
    connect(m_pages, &RankingSource::rowsRead, this, &FallbackRankingSource::pagesRead);
    connect(m_service, &RankingSource::rowsRead, this, [this](const SummaryRows& rows) {
        // The service succeeded, so the pages' held notices are discarded.
        m_pagesPrompt.dropHeld();
        emit rowsRead(rows);
    });
}

QString FallbackRankingSource::name() const
{
    return m_active->name();
}

void FallbackRankingSource::start()
{
    m_pagesPrompt.dropHeld();
    m_active = m_pages;
    m_pages->start();
    emit progressText(QStringLiteral("正在下载排行网页"));
}

void FallbackRankingSource::cancel()
{
    m_pages->cancel();
    m_service->cancel();
    m_pagesPrompt.dropHeld();
}

void FallbackRankingSource::pagesRead(const SummaryRows& rows)
{
    // Any open-end part, or a page result where the open-end page was not unavailable, keeps the
    // pages' result and releases the held notices.
    if (rows.openEnd || !m_pages->openEndUnavailable()) {
        m_pagesPrompt.showHeld();
        emit rowsRead(rows);
        return;
    }
    m_active = m_service;
    m_service->start();
    emit progressText(QStringLiteral("排行网页无法使用，正在改从排行服务下载"));
}

void FallbackRankingSource::sourceFailed(const QString& message)
{
    // Taking the texts empties the held notices, so they appear in the failure message and nowhere
    // else.
    const QStringList pagesNotices = m_pagesPrompt.takeHeldTexts();
    if (m_active == m_pages) {
        emit failed((pagesNotices + QStringList{message}).join(QLatin1Char('\n')));
        return;
    }
    emit failed(QStringLiteral("排行网页和排行服务都不能使用。\n排行网页：") + pagesNotices.join(QLatin1Char('\n')) +
                QStringLiteral("\n排行服务：") + message);
}
