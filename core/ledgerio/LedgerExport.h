#pragma once

#include "Holdings.h"
#include "SheetWriting.h"

#include <QDate>
#include <QString>

class Database;

// The ledger as a statement in the import's own columns (ownExportHeader), oldest record first: every
// purchase (a plan's marked "定投", on its trading day), every booked sale and every payout (the history's
// and the recorded ones). A figure goes into a "确认" column only when it was confirmed (a purchase's shares,
// a recorded reinvested payout's shares) or recorded (the purchase's unit value): the import then works out
// the rest as the ledger did, so that the statement imported into an empty ledger with the same histories
// gives the same holdings lot for lot. A sale of every share ("全部") is written with the shares it sold,
// which the valuation reads back as all that were held. `unbookedSales` counts the sales the ledger could
// not book (more shares than held, no unit value), which are left out. Pure.
SheetTable ledgerStatement(const LedgerRecords& records, const HoldingsView& view, int* unbookedSales);

struct LedgerExportResult {
    QString error; // why nothing was written (Chinese); empty on success
    int records = 0;
    int unbookedSales = 0;
};

// Reads and values the ledger and writes ledgerStatement to `path`: an .xlsx workbook when the name ends in
// .xlsx, a CSV file when it ends in .csv (any other name is refused). A failed write leaves an earlier file.
LedgerExportResult exportLedger(Database& db, const QString& path, const QDate& today);
