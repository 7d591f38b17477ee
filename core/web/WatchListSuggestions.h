#pragma once

#include <QStringList>

#include <optional>

class Database;

// The suggestion list of the daily quotes window: every watched fund as "code name", in the order
// the funds were added. nullopt when the query failed (the reason is db.errorString()).
std::optional<QStringList> watchListSuggestions(Database& db);

// Height of the suggestion list in twips: 150 per fund and 330 more for up to 16 funds, 2900 beyond.
int suggestionListHeightTwips(int funds);
