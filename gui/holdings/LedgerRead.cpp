/*
 * Reads the ledger's records and, when that fails, shows the reader's error before returning
 * nullopt.
 */
#include "LedgerRead.h"

#include "LedgerReader.h"
#include "Prompt.h"

std::optional<LedgerRecords> readLedgerOrTell(Database& db, Prompt& prompt)
{
    QString error;
    auto records = readLedgerRecords(db, &error);
    if (!records)
        prompt.notice(error);
    return records;
}
