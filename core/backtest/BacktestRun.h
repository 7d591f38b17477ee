#pragma once

#include "Backtest.h"
#include "FollowScreen.h"
#include "Settings.h"
#include "SettingsComparison.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Database;
class RangeFetcher;
class RangeStore;
template <typename T>
class QFutureWatcher;
template <typename T>
class QPromise;

// What a backtest run brought: every date's outcome, in date order, and the series in a few figures.
struct BacktestResult {
    QList<DateOutcome> outcomes;
    SeriesSummary summary;
    // Records of the service skipped because they were no fund or had a return that is no number.
    int malformed = 0;
    // Why the run stopped; empty when it ran through.
    QString error;
    // The fetching failed (as opposed to reading the stored ranges, or the service not listing the
    // benchmark of a followed screen).
    bool fetchFailed = false;
    // The followed screen's benchmark is no fund the service lists: the user's input, not a failure.
    bool benchmarkMissing = false;
    // What a comparison of settings or a followed screen brought, when the run was one of them.
    std::optional<Comparison> comparison;
    std::optional<FollowResult> follow;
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
    // The settings over the training and the test dates, as SettingsComparison runs them.
    void startComparison(const BacktestRule& base, const QList<SettingVariation::Setting>& settings,
                         const BacktestPlan& train, const BacktestPlan& test);
    // The screen followed over the plan, as FollowScreen runs it. When ranges are fetched, an answer that
    // does not list the benchmark ends the run with FollowScreen's message before any range is stored.
    void startFollow(const BacktestRule& rule, const BacktestPlan& plan, const QString& benchmark,
                     const FollowFees& fees, Spacing spacing);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // Ranges stored so far of those to fetch.
    void fetchProgress(int stored, int total);
    // Dates computed so far.
    void computeProgress(int done, int total);
    void finished(const BacktestResult& result);

private:
    // What runs on the worker once the ranges are stored: fills the result, reporting its progress in
    // `steps` to the promise; false when it saw the promise cancelled and has nothing to deliver.
    using Work = std::function<bool(Database& db, QPromise<BacktestResult>& promise, BacktestResult& result)>;

    // benchmark: the fund of a followed screen, which the fetched answers must list; empty for other runs.
    void startWork(const QList<DateRange>& ranges, int steps, Work work, const QString& benchmark = QString());
    void fetched(const QString& error);
    void compute();
    void finish(BacktestResult result);

    Settings m_settings;
    int m_timeoutMs;
    Work m_work;
    int m_steps = 0;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RangeStore> m_store;
    RangeFetcher* m_fetcher = nullptr;
    QFutureWatcher<BacktestResult>* m_computing = nullptr;
    bool m_running = false;
};
