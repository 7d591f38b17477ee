#pragma once

#include <QStringList>

#include <optional>

class Database;

// The usage tips and the switch that skips them at start-up.
namespace TipsPages {

// The tip pages in their order; nullopt when they cannot be read.
std::optional<QStringList> load(Database& db);

// Whether the tips are shown at start-up: yes unless the settings row says to skip them
// (a missing row counts as showing them).
bool shownAtStartup(Database& db);

// Stores that the tips are skipped from the next start on.
bool skipFromNow(Database& db);

} // namespace TipsPages
