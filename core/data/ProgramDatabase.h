#pragma once

#include <QString>

class Database;
class Settings;

// Opens the program's database into `db` for work outside the main window's start (a command-line run,
// a worker thread), first bringing a file of an older layout up to date as the programs do at start: a
// backup restored from an older program may have replaced the file since. Returns false, leaves `db`
// closed and sets *error (a message for the user) when the file does not open, is newer than this program
// knows or cannot be upgraded.
bool openProgramDatabase(Database& db, const Settings& settings, QString* error);
