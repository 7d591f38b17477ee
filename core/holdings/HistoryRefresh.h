#pragma once

#include "LedgerRecords.h"
#include "Settings.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class Database;
class FundHistoryLoader;

// Brings the histories of the held funds up to date the way the chart window does, one fund after the
// other, without blocking the window. A fund is fetched when no history is stored, when it was fetched
// before the summary's latest download, or when its history ends before the last day the ledger prices
// (its latest purchase or sale, or the latest day of a plan, up to the plan's end, that the user did not
// skip; today at the latest) and was fetched on or before that day: a fetch on a later day already brought
// whatever the site publishes for it, so a day without a value (a weekend, a holiday, a day the site
// skipped) is not fetched for again until the next download. What could not be fetched is kept as a reason
// per fund for the lots' rows.
class HistoryRefresh : public QObject
{
    Q_OBJECT

public:
    explicit HistoryRefresh(Settings settings, QObject* parent = nullptr);

    // The held funds whose history should be fetched, by the rule above, sorted. nullopt and *error when a
    // query failed.
    static std::optional<QStringList> staleFunds(Database& db, const LedgerRecords& records, const QDate& today,
                                                 QString* error);

    // Fetches and stores in turn the histories of those funds among `codes` that this object has not tried
    // before, so that a fund the site cannot give is not asked for at every reload of a window; finished()
    // follows when all are done. Returns the funds started, none while running.
    QStringList startUntried(const QStringList& codes);
    bool isRunning() const { return !m_pending.isEmpty() || !m_current.isEmpty(); }
    // Why a fund's history could not be fetched or stored, by code, from the last run that tried it.
    QHash<QString, QString> problems() const { return m_problems; }

signals:
    // The fund's history is being fetched now.
    void fetching(const QString& code);
    // Every fund was tried; `stored` tells whether any new history was stored.
    void finished(bool stored);

private:
    void next();
    void done(const QString& problem);

    FundHistoryLoader* m_loader;
    QStringList m_pending;
    QString m_current;
    QHash<QString, QString> m_problems;
    QSet<QString> m_tried;
    bool m_stored = false;
};
