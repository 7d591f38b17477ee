#pragma once

#include "Backtest.h"
#include "Settings.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class Database;
class RangeFetcher;
class RangeStore;
template <typename T>
class QFutureWatcher;

// What a backtest run brought: every date's outcome, in date order, and the series in a few figures.
struct BacktestResult {
    QList<DateOutcome> outcomes;
    SeriesSummary summary;
    // Records of the service skipped because they were no fund or had a return that is no number.
    int malformed = 0;
    // Why the run stopped; empty when it ran through.
    QString error;
    // The fetching failed (as opposed to reading the stored ranges).
    bool fetchFailed = false;
};

// The latest data date: the day of the summary's last download, today when there was none.
struct DataDates {
    QDateTime summaryStamp;
    QDate latest;
};
std::optional<DataDates> readDataDates(Database& db, const QDate& today);

// One backtest from start to end: fetches the ranges the plan needs and has not stored (the window stays
// free meanwhile), then runs the screen at every date on a worker thread with a connection of its own.
// Cancelling, or destroying the run, stores no half range and delivers nothing.
class BacktestRun : public QObject
{
    Q_OBJECT

public:
    explicit BacktestRun(Settings settings, QObject* parent = nullptr);
    ~BacktestRun() override;

    void setTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // finished() follows once unless cancel() comes first.
    void start(const BacktestRule& rule, const BacktestPlan& plan);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // Ranges stored so far of those to fetch.
    void fetchProgress(int stored, int total);
    // Dates computed so far.
    void computeProgress(int done, int total);
    void finished(const BacktestResult& result);

private:
    void fetched(const QString& error);
    void compute();
    void finish(BacktestResult result);

    Settings m_settings;
    int m_timeoutMs;
    BacktestRule m_rule;
    BacktestPlan m_plan;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RangeStore> m_store;
    RangeFetcher* m_fetcher = nullptr;
    QFutureWatcher<BacktestResult>* m_computing = nullptr;
    bool m_running = false;
};
