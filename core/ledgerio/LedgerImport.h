#pragma once

#include "StatementReading.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct LedgerRecords;

// What importing a statement does to the ledger, worked out before anything is stored.
struct ImportOutcome {
    // Rows that become records of each kind (a payout the history already has included).
    int purchases = 0;
    int sales = 0;
    int payouts = 0;
    // Of the payouts, those the fund's history has on their day: the history's payout is the same one,
    // so nothing of them is stored.
    int payoutsInHistory = 0;
    // Funds a "红利再投资" row sets to take their payouts as new shares, sorted.
    QStringList reinvestedFunds;
    // Rows equal to a record already in the ledger (day, fund, kind, amount and shares), left out.
    int alreadyInLedger = 0;
    // Rows the reading left out, why -> how many.
    QMap<QString, int> skipped;
    // Rows the reading or the ledger refuses, by line.
    QList<RefusedRow> refused;
    // Whether the records went into the ledger.
    bool stored = false;

    int recordCount() const { return purchases + sales + payouts; }
};

// Brings a statement's records into the ledger: purchases (with their confirmed shares), sales of confirmed
// shares, payouts (matched with the history's, or kept as recorded payouts of their own) and the choice to
// reinvest. Every record is checked against the ledger as it would stand on the record's day: a fund that
// neither the summary nor a stored history knows, a sale of more shares than held then, a sale or payout of a
// fund not held then (bought before the statement's period), a sale that would leave a later recorded sale
// short. Nothing is stored while a row is refused, unless the refused rows are left out; everything is stored
// in one transaction.
class LedgerImport
{
public:
    // `today` bounds the records' days and the plans' purchases.
    LedgerImport(Database& db, const QDate& today) : m_db(db), m_today(today) {}

    // What the import would do; stores nothing. nullopt and errorString() when the database failed.
    std::optional<ImportOutcome> check(const StatementReading& reading);
    // Checks, then stores the records unless a row is refused and `leaveOutRefused` is false (stored then
    // says which). nullopt and errorString() when the database failed; nothing is stored then.
    std::optional<ImportOutcome> import(const StatementReading& reading, bool leaveOutRefused);

    QString errorString() const { return m_error; }

private:
    struct Checked;
    struct Refusals;
    std::optional<Checked> checkRecords(const StatementReading& reading);
    // The steps of checkRecords: the records worth valuing (the others refused or skipped into `checked`), the
    // ledger with them, what its valuation refuses, and the records accepted and counted.
    std::optional<bool> knowsFund(const QString& code, QHash<QString, bool>& known, Checked& checked);
    std::optional<QList<ImportedRecord>> candidatesOf(const StatementReading& reading, const LedgerRecords& records,
                                                      Checked& checked);
    std::optional<LedgerRecords> withCandidates(const LedgerRecords& records, const QList<ImportedRecord>& candidates);
    Refusals refusalsOf(const LedgerRecords& records, const LedgerRecords& withImport) const;
    void accept(const QList<ImportedRecord>& candidates, const Refusals& refusals, const LedgerRecords& withImport,
                Checked& checked) const;
    bool store(const Checked& checked);

    Database& m_db;
    QDate m_today;
    QString m_error;
};
