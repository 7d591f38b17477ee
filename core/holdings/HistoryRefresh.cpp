/*
 * Chooses which held funds need their price history fetched again, then fetches them one at a
 * time. staleFunds is static: it compares the fetch date stored per fund, the store's own check
 * and the last day the ledger prices against each fund's stored history. startUntried queues only
 * codes this object has not tried before, and next() hands them one at a time to the loader. Each
 * of the loader's saved, failed and notSaved signals goes through done(), which records any
 * problem and moves to the next fund. finished is emitted once the queue is empty.
 */
#include "HistoryRefresh.h"

#include "Database.h"
#include "FundHistoryLoader.h"
#include "FundHistoryStore.h"
#include "Holdings.h"
#include "LedgerReader.h"

#include <algorithm>

HistoryRefresh::HistoryRefresh(Settings settings, QObject* parent)
    : QObject(parent), m_loader(new FundHistoryLoader(std::move(settings), this))
{
    connect(m_loader, &FundHistoryLoader::saved, this, [this] {
        // This is set before done() so the final finished() reports that something was stored.
        m_stored = true;
        done(QString());
    });
    // The text these signals carry becomes the fund's problem.
    connect(m_loader, &FundHistoryLoader::failed, this, &HistoryRefresh::done);
    connect(m_loader, &FundHistoryLoader::notSaved, this, &HistoryRefresh::done);
}

namespace {

// The last day each fund's history must reach: its latest purchase or sale, or the latest day of a plan
// (up to its end) not skipped; today at the latest.
QHash<QString, QDate> neededDays(const LedgerRecords& records, const QDate& today)
{
    QHash<QString, QDate> needed;
    // Keeps the latest day per code and treats a day after today as today. Invalid days are
    // ignored, so a fund with only undated records needs no particular day.
    const auto need = [&needed, &today](const QString& code, const QDate& day) {
        if (!day.isValid())
            return;
        QDate& last = needed[code];
        const QDate priced = std::min(day, today);
        if (!last.isValid() || priced > last)
            last = priced;
    };
    for (const PurchaseEntry& purchase : records.purchases)
        need(purchase.code, purchase.date);
    for (const SaleEntry& sale : records.sales)
        need(sale.code, sale.date);
    for (const PlanEntry& plan : records.plans) {
        const QList<QDate> days = planDays(plan, today);
        // Walks the plan's days from the newest back to the first one the user did not skip.
        const auto bought = std::find_if(days.crbegin(), days.crend(),
                                         [&plan](const QDate& day) { return !plan.skipped.contains(day); });
        if (bought != days.crend())
            need(plan.code, *bought);
    }
    return needed;
}

} // namespace

std::optional<QStringList> HistoryRefresh::staleFunds(Database& db, const LedgerRecords& records, const QDate& today,
                                                      QString* error)
{
    // Takes the first ten characters, the yyyy-MM-dd date part, which Qt::ISODate then parses.
    const auto fetched = db.query(QStringLiteral("select code, substr(gengxin, 1, 10) from jingzhigengxin"));
    if (!fetched) {
        *error = db.errorString();
        return std::nullopt;
    }
    QHash<QString, QDate> fetchedOn;
    for (const QVariantList& row : fetched->rows)
        fetchedOn.insert(row.at(0).toString(), QDate::fromString(row.at(1).toString(), Qt::ISODate));
    const QHash<QString, QDate> needed = neededDays(records, today);
    FundHistoryStore store(db);
    QStringList stale;
    for (const QString& code : heldFundCodes(records)) {
        const auto old = store.needsFetch(code);
        // If the store cannot answer for any one fund, the whole check fails.
        if (!old) {
            *error = store.errorString();
            return std::nullopt;
        }
        // A fund with no needed day gets an invalid date, so it never counts as too short.
        const QDate neededDay = needed.value(code);
        const auto history = records.histories.constFind(code);
        const bool tooShort =
            neededDay.isValid() && (history == records.histories.cend() || history->constLast().date < neededDay);
        const QDate fetchedDay = fetchedOn.value(code);
        // A fund with no stored fetch date could always have the day. One fetched after the needed
        // day already got whatever exists, so it is not fetched again.
        const bool couldHaveIt = !fetchedDay.isValid() || fetchedDay <= neededDay;
        if (*old || (tooShort && couldHaveIt))
            stale.append(code);
    }
    std::sort(stale.begin(), stale.end());
    return stale;
}

QStringList HistoryRefresh::startUntried(const QStringList& codes)
{
    // No new funds are queued while a run is in progress, and none are dropped from the queue.
    if (isRunning())
        return {};
    QStringList untried;
    for (const QString& code : codes) {
        if (!m_tried.contains(code) && !untried.contains(code))
            untried.append(code);
    }
    // With nothing new to fetch, no fetch starts and finished() is not emitted.
    if (untried.isEmpty())
        return untried;
    // Codes are marked as tried before fetching, so a fund that fails is not asked for again by
    // this object.
    m_tried.unite(QSet<QString>(untried.cbegin(), untried.cend()));
    m_pending = untried;
    for (const QString& code : std::as_const(untried))
        m_problems.remove(code);
    m_stored = false;
    next();
    return untried;
}

void HistoryRefresh::next()
{
    if (m_pending.isEmpty()) {
        // m_current is cleared before finished() is emitted, so isRunning() is already false and a
        // receiver can start another run.
        m_current.clear();
        emit finished(m_stored);
        return;
    }
    m_current = m_pending.takeFirst();
    emit fetching(m_current);
    m_loader->fetch(m_current);
}

void HistoryRefresh::done(const QString& problem)
{
    // A loader signal that arrives while no fund is being fetched is ignored.
    if (m_current.isEmpty())
        return;
    if (!problem.isEmpty())
        m_problems.insert(m_current, problem);
    next();
}
