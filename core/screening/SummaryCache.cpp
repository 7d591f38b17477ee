/*
 * A negative SQLite cache_size counts KiB, so -65536 asks for 64 MiB.
 */
#include "SummaryCache.h"

#include "Database.h"

bool holdSummaryInCache(Database& db)
{
    return db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
}
