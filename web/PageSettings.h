#pragma once

#include <QString>

#include <optional>

class Database;

// The page settings of one web window, from the settings row of banben.
struct PageSettings {
    QString address;
    // Vertical offset in pixels every loaded page is scrolled to.
    double scrollOffset = 0;
};

// The fund information window's: the profile address template gaikuangurl and gkgundong.
// nullopt when the query failed (the reason is the database's errorString()).
std::optional<PageSettings> fundInfoPageSettings(Database& db);

// The daily quotes window's: rihqurl, trimmed, and hqgundong. nullopt when the query failed.
std::optional<PageSettings> quotesPageSettings(Database& db);
