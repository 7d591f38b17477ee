#pragma once

#include <QString>

class QApplication;
class Prompt;

// What both programs do first: name the application, substitute the "宋体" face, and make sure the
// linked SQLite library is SQLCipher. Returns false, after telling the user, when it is not: the
// program must then end without touching its database.
bool prepareProgram(QApplication& application, const QString& name, Prompt& prompt);
