#pragma once

#include "FundSummaryRow.h"
#include "Settings.h"
#include "SummaryWriter.h"

#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <memory>

class Prompt;
class QTimer;
class RankingSource;

// One download run in two phases. First the ranking source fetches and reads everything into rows in
// memory, asking every question and showing every notice with no transaction open. Then, off the
// window's thread, the rows are written in one short transaction that waits for nobody. The run is
// kept only when the open-end funds number more than 10: then the summary and the run stamp in banben
// are committed together; otherwise the previous summary and stamp stay as they were. Headings the user
// classified are kept either way.
class DownloadRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Succeeded, Failed, Cancelled };
    // A run with no more open-end funds than this counts as failed.
    static constexpr int FailedRunMaximum = 10;

    // Reads from source, which the run takes over.
    DownloadRun(Settings settings, RankingSource* source, QObject* parent = nullptr);
    // Reads the source the settings choose: the ranking pages, the ranking service, or the pages with
    // the service to fall back on.
    DownloadRun(Settings settings, Prompt& prompt, QObject* parent = nullptr);
    ~DownloadRun() override;

    bool isRunning() const { return m_running; }
    RankingSource* source() const { return m_source; }
    // Whether the last run that succeeded brought closed-end funds; without them their previous rows
    // were kept.
    bool closedEndUpdated() const { return m_closedEndUpdated; }
    // Why the last run failed, for the window's one report of it, such as "排行网页只读到 5 只开放式基金，
    // 不像是完整的排行（要多于 10 只）。"; empty when it succeeded or when the source brought no open-end funds
    // at all (the source has shown why). The run shows no box of its own about it.
    QString failureMessage() const { return m_failureMessage; }

    void start();
    // Stops a running run; finished() then reports Cancelled and nothing of the run is kept but the
    // headings the user classified. While the rows are being written, the run stops once the writing
    // has rolled back.
    void cancel();

signals:
    void progressText(const QString& text);
    // total 0 means that the amount of work is not known yet.
    void progressValue(int done, int total);
    void finished(int total, DownloadRun::Outcome outcome);

private:
    struct WriteOutcome {
        SummaryWriter::Result result = SummaryWriter::Result::Failed;
        QString error;
    };

    void rowsRead(const SummaryRows& rows);
    void sourceFailed(const QString& message);
    void reportWriting();
    void written();
    void finish(int total, Outcome outcome);

    Settings m_settings;
    RankingSource* m_source;
    SummaryRows m_rows;
    QFutureWatcher<WriteOutcome>* m_writing = nullptr;
    QTimer* m_writeProgress;
    // Shared with the writing thread.
    std::shared_ptr<std::atomic_bool> m_stopWriting;
    std::shared_ptr<std::atomic_int> m_rowsWritten;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_closedEndUpdated = false;
    QString m_failureMessage;
};
