#pragma once

#include <QString>
#include <QStringView>

// How the ranking pages' cell texts are read.

// The text without its leading and trailing blanks; other white space stays.
QString trimBlanks(QStringView text);

// The decimal number at the start of the text: an optional sign, digits, at most one decimal
// point and further digits, with blanks anywhere skipped. Reading stops at the first other
// character, so "-1.5%" reads -1.5, "000001" reads 1, and "--" or an empty text read 0.
double lenientNumber(QStringView text);
