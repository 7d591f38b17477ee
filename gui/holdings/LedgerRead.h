#pragma once

#include "LedgerRecords.h"

#include <optional>

class Database;
class Prompt;

// The ledger's records, or nullopt once the user has been told why they could not be read.
std::optional<LedgerRecords> readLedgerOrTell(Database& db, Prompt& prompt);
