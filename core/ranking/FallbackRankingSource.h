#pragma once

#include "HeldNoticesPrompt.h"
#include "RankingSource.h"
#include "Settings.h"

class RankingPageSource;
class RankingServiceSource;

// The ranking pages first and, when the open-end page cannot be fetched or holds no ranking table,
// the ranking service. The pages' notices are held back until it is clear whether the service takes
// over: they are shown when it does not, and dropped when it succeeds. When the run fails, they become
// part of the one failure message, which then says why the pages and, where it was tried, the service
// failed. The pages' questions reach the user at once.
class FallbackRankingSource : public RankingSource
{
    Q_OBJECT

public:
    FallbackRankingSource(const Settings& settings, Prompt& prompt, QObject* parent = nullptr);

    RankingPageSource* pages() const { return m_pages; }
    RankingServiceSource* service() const { return m_service; }

    void start() override;
    void cancel() override;
    // The source that delivered the rows, or is being read.
    QString name() const override;

private:
    void pagesRead(const SummaryRows& rows);
    void sourceFailed(const QString& message);

    HeldNoticesPrompt m_pagesPrompt;
    RankingPageSource* m_pages;
    RankingServiceSource* m_service;
    RankingSource* m_active;
};
