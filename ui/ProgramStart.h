#pragma once

#include <QString>

class QApplication;
class Prompt;
class Settings;

// What both programs do first: name the application, substitute the "宋体" face, and make sure the
// linked SQLite library is SQLCipher. Returns false, after telling the user, when it is not: the
// program must then end without touching its database.
bool prepareProgram(QApplication& application, const QString& name, Prompt& prompt);

// What both programs do next: bring a database file written by an older program up to the current
// layout. Returns false, after telling the user, when the file is newer than this program or cannot
// be upgraded: the program must then end without using it. A file that does not open is left to the
// program's own opening, which tells the user why.
bool prepareDatabase(const Settings& settings, Prompt& prompt);
