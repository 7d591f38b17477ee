#pragma once

#include "LedgerRecords.h"
#include "Settings.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

class Database;
class FundHistoryLoader;

// Brings the histories of the held funds up to date the way the chart window does, one fund after the
// other, without blocking the window: a fund is fetched when no history is stored, when it was fetched
// before the summary's latest download, or when it ends before a day the ledger needs (a purchase, a
// sale, today's plan day). What could not be fetched is kept as a reason per fund for the lots' rows.
class HistoryRefresh : public QObject
{
    Q_OBJECT

public:
    explicit HistoryRefresh(Settings settings, QObject* parent = nullptr);

    // The held funds whose history should be fetched. nullopt and *error when a query failed.
    static std::optional<QStringList> staleFunds(Database& db, const LedgerRecords& records, QString* error);

    // Fetches and stores the funds' histories in turn; finished() follows when all are done. Must not be
    // called while running.
    void start(const QStringList& codes);
    bool isRunning() const { return !m_pending.isEmpty() || !m_current.isEmpty(); }
    // Why a fund's history could not be fetched or stored, by code, from the last run that tried it.
    QHash<QString, QString> problems() const { return m_problems; }

signals:
    // Every fund was tried; `stored` tells whether any new history was stored.
    void finished(bool stored);

private:
    void next();
    void done(const QString& problem);

    FundHistoryLoader* m_loader;
    QStringList m_pending;
    QString m_current;
    QHash<QString, QString> m_problems;
    bool m_stored = false;
};
