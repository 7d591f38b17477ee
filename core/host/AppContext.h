#pragma once

#include "Database.h"
#include "Desktop.h"
#include "Prompt.h"
#include "SessionValues.h"
#include "Settings.h"
#include "WindowHost.h"

#include <optional>

// What every window of Quillmere is given when it is built: settings, the prompt, the session values
// (the address the next fund information window loads), the host and the desktop. Owned by the
// application and outliving every window.
struct AppContext {
    Settings settings;
    Prompt& prompt;
    SessionValues& session;
    WindowHost& host;
    Desktop& desktop;

    // Opens a connection for one operation; on failure tells the user why and returns nullopt.
    std::optional<Database> openDatabase() const
    {
        Database db;
        if (!db.open(settings.databasePath(), settings.databaseKey)) {
            prompt.notice(db.errorString());
            return std::nullopt;
        }
        return db;
    }
};
