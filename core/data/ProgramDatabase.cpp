/*
 * Opens the file, then upgrades its layout; a failed upgrade closes the connection, so callers
 * never hold an unmigrated file open.
 */
#include "ProgramDatabase.h"

#include "Database.h"
#include "SchemaMigration.h"
#include "Settings.h"

bool openProgramDatabase(Database& db, const Settings& settings, QString* error)
{
    if (!db.open(settings.databasePath(), settings.databaseKey)) {
        *error = db.errorString();
        return false;
    }
    SchemaMigration migration(db);
    if (!migration.run()) {
        *error = migration.errorString();
        db.close();
        return false;
    }
    return true;
}
