#include "TestDatabase.h"

#include "DatabaseKey.h"

#include <QFile>
#include <QTest>

TestDatabase::TestDatabase()
{
    m_settings.programFolder = m_dir.path() + QLatin1Char('/');
    m_settings.databaseKey = defaultDatabaseKey();
    m_settings.rankingBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    m_settings.updateServerUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    m_settings.serviceBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    // A test that means the ranking service, alone or after the pages, says so.
    m_settings.rankingSource = Settings::RankingSource::Pages;
    m_valid = m_dir.isValid() && QFile::copy(QStringLiteral(QUILLMERE_SEED_DATABASE), m_settings.databasePath());
    QFile::setPermissions(m_settings.databasePath(), QFile::ReadOwner | QFile::WriteOwner);
}

Database TestDatabase::open() const
{
    Database db;
    if (!db.open(path(), m_settings.databaseKey))
        qWarning("TestDatabase: %s", qPrintable(db.errorString()));
    return db;
}

bool TestDatabase::exec(const QString& sql, const QVariantList& params) const
{
    Database db = open();
    if (!db.exec(sql, params)) {
        qWarning("TestDatabase: %s", qPrintable(db.errorString()));
        return false;
    }
    return true;
}

bool TestDatabase::execScript(const QString& script) const
{
    Database db = open();
    if (!db.execScript(script)) {
        qWarning("TestDatabase: %s", qPrintable(db.errorString()));
        return false;
    }
    return true;
}

QueryResult TestDatabase::query(const QString& sql, const QVariantList& params) const
{
    Database db = open();
    auto result = db.query(sql, params);
    if (!result)
        qWarning("TestDatabase: %s", qPrintable(db.errorString()));
    return result.value_or(QueryResult{});
}
