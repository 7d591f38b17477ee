#pragma once

#include "LedgerRecords.h"

#include <QSet>
#include <QString>

#include <optional>

class Database;

// Reads the records the holdings are valued from (valueHoldings), on the connection it is given: the
// purchases (with the shares a statement confirmed), sales, recorded payouts and plans, the reinvestment
// choices, the stored histories of the held funds with their payouts and splits, the summary's figures and
// category ranks of those funds and the summary's data date. nullopt and *error (the database's message,
// or why a stored plan cannot be read) when it could not.
std::optional<LedgerRecords> readLedgerRecords(Database& db, QString* error);

// The funds bought by hand or by a plan.
QSet<QString> heldFundCodes(const LedgerRecords& records);
