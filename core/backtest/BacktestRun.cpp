/*
 * Runs one backtest, comparison of settings or followed screen in two stages: on the calling
 * thread it opens the database, asks the RangeStore which ranges are still missing for the
 * summary's download stamp, and has a RangeFetcher store them. It then runs the chosen Work on a
 * QtConcurrent worker with its own Database, watched by a QFutureWatcher. start, startComparison
 * and startFollow only build the Work and hand it to startWork. Every path ends in finish, which
 * releases the fetcher, watcher, store and database before emitting finished once; cancel releases
 * the same without emitting.
 */
#include "BacktestRun.h"

#include "BanbenRow.h"
#include "Database.h"
#include "PageFetcher.h"
#include "RangeFetcher.h"
#include "RangeStore.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

// No stamp gives nullopt, which startWork treats as a failure and reports with the database's
// error text.
std::optional<DataDates> readDataDates(Database& db, const QDate& today)
{
    const std::optional<DownloadStamp> stamp = BanbenRow(db).downloadStamp();
    if (!stamp)
        return std::nullopt;
    const QDateTime moment = stamp->moment();
    return DataDates{moment, moment.isValid() ? moment.date() : today};
}

// The transfer timeout starts at PageFetcher's default until setTransferTimeout changes it.
BacktestRun::BacktestRun(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_timeoutMs(PageFetcher::TransferTimeoutMs)
{}

BacktestRun::~BacktestRun()
{
    // Cancelling here stops the fetch or the worker and keeps a run that is being destroyed from
    // emitting finished.
    cancel();
}

void BacktestRun::start(const BacktestRule& rule, const BacktestPlan& plan)
{
    // The Work indexes plan.dates, plan.holds and plan.toNext by the same i, so the three lists
    // must be equally long; steps is the date count.
    startWork(plan.ranges(), int(plan.dates.size()),
              [rule, plan](Database& db, QPromise<BacktestResult>& promise, BacktestResult& result) {
                  Backtest backtest(db);
                  for (qsizetype i = 0; i < plan.dates.size(); ++i) {
                      // Checked before each date, so a cancel ends the work between dates and
                      // nothing is delivered.
                      if (promise.isCanceled())
                          return false;
                      std::optional<DateOutcome> outcome =
                          backtest.runDate(rule, plan.dates.at(i), plan.holds.at(i), plan.toNext.at(i));
                      if (!outcome) {
                          // A failing date still delivers: the outcomes before it plus the error,
                          // and no summary.
                          result.error = backtest.errorString();
                          return true;
                      }
                      result.outcomes.append(std::move(*outcome));
                      // After the third date the progress is 3 of plan.dates.size().
                      promise.setProgressValue(int(i + 1));
                  }
                  result.summary = Backtest::summarize(result.outcomes, plan.leftOut);
                  return true;
              });
}

void BacktestRun::startComparison(const BacktestRule& base, const QList<SettingVariation::Setting>& settings,
                                  const BacktestPlan& train, const BacktestPlan& test)
{
    // Both plans' ranges are fetched in one pass; the readers are taken from the settings here,
    // before the worker starts.
    startWork(train.ranges() + test.ranges(), 1,
              [base, settings, train, test, readers = programDatabaseReaders(m_settings)](
                  Database& db, QPromise<BacktestResult>& promise, BacktestResult& result) {
                  SettingsComparison comparison(db, readers);
                  comparison.setCancelled([&promise] { return promise.isCanceled(); });
                  result.comparison = comparison.run(base, settings, train, test);
                  // The comparison polls the promise itself, so a cancel is only seen once run
                  // returns and then drops its result.
                  if (promise.isCanceled())
                      return false;
                  if (!result.comparison)
                      result.error = comparison.errorString();
                  promise.setProgressValue(1);
                  return true;
              });
}

void BacktestRun::startFollow(const BacktestRule& rule, const BacktestPlan& plan, const QString& benchmark,
                              const FollowFees& fees, Spacing spacing)
{
    startWork(
        plan.ranges(), 1,
        [rule, plan, benchmark, fees, spacing, readers = programDatabaseReaders(m_settings)](
            Database& db, QPromise<BacktestResult>& promise, BacktestResult& result) {
            FollowScreen follow(db, readers);
            result.follow = follow.run(rule, plan, benchmark, fees, spacing);
            if (!result.follow) {
                result.error = follow.errorString();
                result.benchmarkMissing = follow.benchmarkMissing();
            }
            promise.setProgressValue(1);
            return true;
        },
        benchmark.trimmed());
}

void BacktestRun::startWork(const QList<DateRange>& ranges, int steps, Work work, const QString& benchmark)
{
    // A second start while one is running is ignored.
    if (m_running)
        return;
    m_running = true;
    m_work = std::move(work);
    m_steps = steps;
    m_db = std::make_unique<Database>();
    // This connection serves only the store on the calling thread; the worker opens its own.
    if (!m_db->open(m_settings.databasePath(), m_settings.databaseKey)) {
        finish(BacktestResult{{}, {}, 0, m_db->errorString(), false});
        return;
    }
    const std::optional<DataDates> dates = readDataDates(*m_db, QDate::currentDate());
    m_store = std::make_unique<RangeStore>(*m_db);
    const std::optional<QList<DateRange>> missing =
        dates ? m_store->missing(ranges, dates->summaryStamp) : std::nullopt;
    if (!missing) {
        // When the stamp was read, the failure came from the store; otherwise from reading the
        // stamp.
        finish(BacktestResult{{}, {}, 0, dates ? m_store->errorString() : m_db->errorString(), false});
        return;
    }
    if (missing->isEmpty()) {
        // Nothing to fetch: m_fetcher stays null and malformed is 0.
        compute();
        return;
    }
    m_fetcher = new RangeFetcher(m_settings.serviceBaseUrl, *m_store, this);
    m_fetcher->setTransferTimeout(m_timeoutMs);
    if (!benchmark.isEmpty())
        m_fetcher->requireFund(benchmark, FollowScreen::benchmarkMissingText(benchmark));
    connect(m_fetcher, &RangeFetcher::progress, this, &BacktestRun::fetchProgress);
    connect(m_fetcher, &RangeFetcher::finished, this, &BacktestRun::fetched);
    m_fetcher->start(*missing);
}

void BacktestRun::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_fetcher) {
        m_fetcher->cancel();
        m_fetcher->deleteLater();
        m_fetcher = nullptr;
    }
    if (m_computing) {
        // Disconnected first so the watcher's finished signal cannot reach finish after the
        // cancel.
        m_computing->disconnect(this);
        // The worker ends before its next date; its connection goes with it.
        m_computing->cancel();
        m_computing->deleteLater();
        m_computing = nullptr;
    }
    m_store.reset();
    m_db.reset();
}

void BacktestRun::fetched(const QString& error)
{
    if (!error.isEmpty()) {
        const bool benchmarkMissing = m_fetcher->requiredFundMissing();
        // A missing benchmark is the user's input, so fetchFailed is set only for other fetch
        // errors.
        finish(BacktestResult{{}, {}, m_fetcher->malformed(), error, !benchmarkMissing, benchmarkMissing});
        return;
    }
    compute();
}

void BacktestRun::compute()
{
    // Read here on the calling thread; the worker receives only the number.
    const int malformed = m_fetcher ? m_fetcher->malformed() : 0;
    m_computing = new QFutureWatcher<BacktestResult>(this);
    connect(m_computing, &QFutureWatcherBase::progressValueChanged, this,
            [this](int done) { emit computeProgress(done, m_steps); });
    connect(m_computing, &QFutureWatcherBase::finished, this, [this] {
        // A Work that returned false added no result; then nothing is delivered.
        if (m_computing->future().resultCount() > 0)
            finish(m_computing->result());
    });
    m_computing->setFuture(QtConcurrent::run(
        [settings = m_settings, work = m_work, steps = m_steps, malformed](QPromise<BacktestResult>& promise) {
            BacktestResult result;
            result.malformed = malformed;
            Database db;
            // A failed open is still delivered as a result carrying the error.
            if (!db.open(settings.databasePath(), settings.databaseKey)) {
                result.error = db.errorString();
                promise.addResult(result);
                return;
            }
            promise.setProgressRange(0, steps);
            if (work(db, promise, result))
                promise.addResult(result);
        }));
}

void BacktestRun::finish(BacktestResult result)
{
    // Cleared before emitting, so a slot connected to finished may start another run.
    m_running = false;
    if (m_fetcher) {
        // deleteLater because finish can run inside the fetcher's or the watcher's own finished
        // signal.
        m_fetcher->deleteLater();
        m_fetcher = nullptr;
    }
    if (m_computing) {
        m_computing->deleteLater();
        m_computing = nullptr;
    }
    m_store.reset();
    m_db.reset();
    emit finished(result);
}
