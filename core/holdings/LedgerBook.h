#pragma once

#include "LedgerRecords.h"

#include <QString>

#include <optional>

class Database;

// Writes the ledger's own records: sales (maichub), regular-investment plans (dingtoub) and their skipped
// purchases (dingtoutiaoguo), and whether a fund's payouts are reinvested (fenhongfangshi). Every value is
// bound and every change is one transaction, so nothing is ever stored half.
class LedgerBook
{
public:
    explicit LedgerBook(Database& db) : m_db(db) {}

    // Each returns false (nullopt) and sets errorString() when the statement failed.
    std::optional<qint64> addSale(const SaleEntry& sale);
    bool removeSale(qint64 id);
    std::optional<qint64> addPlan(const PlanEntry& plan);
    // The plan buys nothing after `lastDay`.
    bool endPlan(qint64 id, const QDate& lastDay);
    // The plan with its skipped purchases.
    bool removePlan(qint64 id);
    bool skipPlanPurchase(qint64 planId, const QDate& planDay);
    bool setReinvested(const QString& code, bool reinvested);
    QString errorString() const { return m_error; }

    // Why the plan cannot be stored (a Chinese message), nullopt when it can.
    static std::optional<QString> planRefusal(const PlanEntry& plan, const QDate& today);

private:
    // Runs the statements in one transaction.
    bool write(const QList<std::pair<QString, QVariantList>>& statements);

    Database& m_db;
    QString m_error;
};
