#include "LedgerRead.h"

#include "LedgerReader.h"
#include "Prompt.h"

std::optional<LedgerRecords> readLedgerOrTell(Database& db, Prompt& prompt)
{
    LedgerReader reader(db);
    std::optional<LedgerRecords> records = reader.read();
    if (!records)
        prompt.notice(reader.errorString());
    return records;
}
