#pragma once

#include "RankingImport.h"
#include "Settings.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

class PageFetcher;
class Prompt;

// One download run: fetch the open-end and the closed-end ranking pages, then import both into the
// fund summary in one transaction. The run is kept only when it brought more than 10 funds: then
// the summary and the run stamp in banben are committed together; otherwise the previous summary
// and stamp stay as they were. Headings the user classified are kept either way.
class DownloadRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Succeeded, Failed, Cancelled };
    // A run with no more funds than this counts as failed.
    static constexpr int FailedRunMaximum = 10;

    DownloadRun(Settings settings, Prompt& prompt, QObject* parent = nullptr);

    bool isRunning() const { return m_running; }
    PageFetcher* fetcher() const { return m_fetcher; }

    void start();
    // Stops a running run at the next page or row; finished() then reports Cancelled and nothing
    // of the run is kept.
    void cancel();

signals:
    void progressText(const QString& text);
    // total 0 means that the amount of work is not known yet.
    void progressValue(int done, int total);
    void finished(int total, DownloadRun::Outcome outcome);

private:
    void pageArrived(const FetchedPage& page);
    void importPages();
    bool importProgress(const QString& text, int done, int total);
    void finish(int total, Outcome outcome);

    Settings m_settings;
    Prompt& m_prompt;
    PageFetcher* m_fetcher;
    QList<FetchedPage> m_pages;
    QElapsedTimer m_sinceRepaint;
    bool m_running = false;
    bool m_cancelled = false;
};
