#pragma once

#include <QString>

class QApplication;
class Prompt;
class Settings;

class QLocale;

// What both programs do first: name the application, give every window our icon, speak Chinese in
// Qt's own texts too, substitute the "宋体" face, and make sure the linked SQLite library is SQLCipher.
// Returns false, after telling the user, when it is not: the program must then end without touching
// its database.
bool prepareProgram(QApplication& application, const QString& name, Prompt& prompt);

// The locale of Qt's own texts and of the embedded browser: the system's when it is a Chinese one,
// else simplified Chinese, as every text of the programs is Chinese.
QLocale chineseLocaleFor(const QLocale& system);

// Makes `locale` the default and installs Qt's translations for it (standard buttons, the text
// boxes' context menus, the browser's menus). Returns false when no translation file was found.
bool installQtTranslations(QApplication& application, const QLocale& locale);

// What both programs do next: bring a database file written by an older program up to the current
// layout. Returns false, after telling the user, when the file is newer than this program or cannot
// be upgraded: the program must then end without using it. A file that does not open is left to the
// program's own opening, which tells the user why.
bool prepareDatabase(const Settings& settings, Prompt& prompt);
