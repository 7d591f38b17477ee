#pragma once

#include <QString>

class Database;

// The layout version (PRAGMA user_version) this program writes and reads; core/data/schema.sql builds new
// files at this version.
inline constexpr int CurrentLayoutVersion = 6;

// Brings a database written by an older program up to the current layout, one step per version, all
// steps in one transaction, so that a file is either upgraded whole or left as it was.
class SchemaMigration
{
public:
    explicit SchemaMigration(Database& db) : m_db(db) {}

    // Runs the missing steps on the open connection. Returns false and sets errorString() (a message
    // for the user) when the file is newer than this program knows, or when a step failed; nothing of
    // the upgrade is kept then.
    bool run();
    QString errorString() const { return m_error; }

    // The file's layout version; -1 when it cannot be read.
    int version();

private:
    bool fail(const QString& message);

    Database& m_db;
    QString m_error;
};
