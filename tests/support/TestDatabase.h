#pragma once

#include "Database.h"
#include "Settings.h"

#include <QTemporaryDir>

// A program folder of its own for one test, holding a fresh copy of the shipped database.
class TestDatabase
{
public:
    TestDatabase();

    bool isValid() const { return m_valid; }
    const Settings& settings() const { return m_settings; }
    QString folder() const { return m_settings.programFolder; }
    QString path() const { return m_settings.databasePath(); }

    // A new connection to the copy; fails the calling test when it cannot be opened.
    Database open() const;
    // Runs statements on the copy (fixture rows); returns false when one failed.
    bool exec(const QString& sql, const QVariantList& params = {}) const;
    bool execScript(const QString& script) const;
    // Result of a query on the copy; empty when it failed.
    QueryResult query(const QString& sql, const QVariantList& params = {}) const;

private:
    QTemporaryDir m_dir;
    Settings m_settings;
    bool m_valid = false;
};
