#include "HistoryRefresh.h"

#include "Database.h"
#include "FundHistoryLoader.h"
#include "FundHistoryStore.h"
#include "LedgerReader.h"

#include <algorithm>

HistoryRefresh::HistoryRefresh(Settings settings, QObject* parent)
    : QObject(parent), m_loader(new FundHistoryLoader(std::move(settings), this))
{
    connect(m_loader, &FundHistoryLoader::saved, this, [this] {
        m_stored = true;
        done(QString());
    });
    connect(m_loader, &FundHistoryLoader::failed, this, &HistoryRefresh::done);
    connect(m_loader, &FundHistoryLoader::notSaved, this, &HistoryRefresh::done);
}

std::optional<QStringList> HistoryRefresh::staleFunds(Database& db, const LedgerRecords& records, QString* error)
{
    // The last day each fund's history must reach.
    QHash<QString, QDate> needed;
    const auto need = [&needed](const QString& code, const QDate& day) {
        QDate& last = needed[code];
        if (day.isValid() && (!last.isValid() || day > last))
            last = day;
    };
    for (const PurchaseEntry& purchase : records.purchases)
        need(purchase.code, purchase.date);
    for (const SaleEntry& sale : records.sales)
        need(sale.code, sale.date);
    for (const PlanEntry& plan : records.plans)
        need(plan.code, plan.start);
    FundHistoryStore store(db);
    QStringList stale;
    for (const QString& code : LedgerReader::heldCodes(records)) {
        const auto old = store.needsFetch(code);
        if (!old) {
            *error = store.errorString();
            return std::nullopt;
        }
        const auto history = records.histories.constFind(code);
        const bool tooShort = history == records.histories.cend() ||
                              (needed.value(code).isValid() && history->constLast().date < needed.value(code));
        if (*old || tooShort)
            stale.append(code);
    }
    std::sort(stale.begin(), stale.end());
    return stale;
}

void HistoryRefresh::start(const QStringList& codes)
{
    m_pending = codes;
    for (const QString& code : codes)
        m_problems.remove(code);
    m_stored = false;
    next();
}

void HistoryRefresh::next()
{
    if (m_pending.isEmpty()) {
        m_current.clear();
        emit finished(m_stored);
        return;
    }
    m_current = m_pending.takeFirst();
    m_loader->fetch(m_current);
}

void HistoryRefresh::done(const QString& problem)
{
    if (m_current.isEmpty())
        return;
    if (!problem.isEmpty())
        m_problems.insert(m_current, problem);
    next();
}
