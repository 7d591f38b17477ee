#pragma once

#include "PageRows.h"
#include "RankingSource.h"
#include "Settings.h"

#include <QFutureWatcher>

#include <array>
#include <optional>

class PageFetcher;
class Prompt;

// The open-end and the closed-end ranking pages of the ranking site. Both pages are fetched at once,
// so a stalled server is reported after one timeout. Each page is parsed off the window's thread as
// soon as it arrives, one page at a time so that two pages at the size cap never take their peak
// memory together; its rows are then finished on the window's thread, open-end page first, where its
// notices are shown and its headings classified (a heading the user classifies is stored at once).
class RankingPageSource : public RankingSource
{
    Q_OBJECT

public:
    RankingPageSource(Settings settings, Prompt& prompt, QObject* parent = nullptr);
    ~RankingPageSource() override;

    void setTransferTimeout(int milliseconds);
    void setMaximumBytes(qint64 bytes);

    void start() override;
    void cancel() override;
    QString name() const override;
    // Whether the last run's open-end page could not be fetched or held no ranking table, as opposed
    // to a table whose changed headers the user refused.
    bool openEndUnavailable() const { return m_openEndUnavailable; }

private:
    struct Page {
        PageFetcher* fetcher = nullptr;
        qint64 received = 0;
        qint64 expected = 0;
        QFutureWatcher<PageRows>* parsing = nullptr;
        // Arrived while the other page was being parsed.
        std::optional<FetchedPage> waiting;
        std::optional<PageRows> rows;
    };

    void pageFetched(int index, const FetchedPage& page);
    void parse(int index, const FetchedPage& page);
    void readArrivedPages();
    void reportReceived();
    void stopPages();

    Settings m_settings;
    Prompt& m_prompt;
    std::array<Page, 2> m_pages;
    SummaryRows m_read;
    int m_nextToRead = 0;
    bool m_running = false;
    bool m_reading = false;
    bool m_openEndUnavailable = false;
};
