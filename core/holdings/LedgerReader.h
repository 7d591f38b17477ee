#pragma once

#include "LedgerRecords.h"

#include <QString>

#include <optional>

class Database;

// Reads the records the holdings are valued from, on the connection it is given: the purchases, sales and
// plans, the reinvestment choices, the stored histories of the held funds with their payouts and splits,
// the summary's figures and category ranks of those funds and the summary's data date.
class LedgerReader
{
public:
    explicit LedgerReader(Database& db) : m_db(db) {}

    // nullopt and errorString() when a query failed.
    std::optional<LedgerRecords> read();
    QString errorString() const { return m_error; }

    // The funds bought by hand or by a plan.
    static QSet<QString> heldCodes(const LedgerRecords& records);

private:
    bool readPurchases(LedgerRecords& records);
    bool readSummary(LedgerRecords& records);
    bool readSales(LedgerRecords& records);
    bool readPlans(LedgerRecords& records);
    bool readHistories(LedgerRecords& records);
    bool fail();

    Database& m_db;
    QString m_error;
};
