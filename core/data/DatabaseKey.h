#pragma once

#include <QByteArray>
#include <QString>

// Turns the stored scrambled text into the database passphrase: every character is lower-cased and
// mapped through a fixed table that swaps the ten digits and 26 lower-case letters in 18 pairs.
// Characters outside the table stay as they are. Applying it twice gives the input back.
QString unscrambleKey(const QString& scrambled);

// The passphrase built from the scrambled text shipped with the programs.
QString defaultDatabaseKey();

// The raw SQLCipher key "x'...'" derived from the passphrase. Key derivation is slow on purpose,
// so the result is computed once per passphrase and process and then reused by every connection.
QByteArray rawDatabaseKey(const QString& passphrase);
