#pragma once

#include <QList>
#include <QString>

#include <optional>

class Database;

// One further screening method: a row of shaijijinurl.
struct ScreeningMethod {
    qint64 rowId = 0;
    QString name;
    QString url;
};

// Every method in table order; nullopt when the query failed (the reason is db.errorString()).
std::optional<QList<ScreeningMethod>> loadScreeningMethods(Database& db);

// The list entry of a method: its rowid, three blanks, its name.
QString methodEntry(const ScreeningMethod& method);

// The row number an entry (or any typed text) names: the leading number of the text up to and
// including the first blank of the first three blanks (of its first 100 characters when it has
// none), rounded to a whole number; 0 when it starts with no number.
qint64 methodRowNumber(const QString& text);

// The address to show for the text of the list box: the page of the row it names, or the text
// itself when it names no row (an address typed into the box). nullopt when the query failed.
std::optional<QString> methodAddress(Database& db, const QString& text);
