#pragma once

#include "LedgerRecords.h"

#include <QString>

#include <optional>

class Database;

// Reads the records the holdings are valued from, on the connection it is given: the purchases, the
// summary's figures and category ranks of the held funds and the summary's data date.
class LedgerReader
{
public:
    explicit LedgerReader(Database& db) : m_db(db) {}

    // nullopt and errorString() when a query failed.
    std::optional<LedgerRecords> read();
    QString errorString() const { return m_error; }

private:
    bool readPurchases(LedgerRecords& records);
    bool readSummary(LedgerRecords& records);
    bool fail();

    Database& m_db;
    QString m_error;
};
