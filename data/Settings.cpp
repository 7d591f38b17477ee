#include "Settings.h"

#include "DatabaseKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString environment(const char* name)
{
    return qEnvironmentVariable(name).trimmed();
}

QString canonicalFolder(const QString& folder)
{
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir(folder).absolutePath();
    if (!canonical.endsWith(QLatin1Char('/')))
        canonical += QLatin1Char('/');
    return canonical;
}

// Any other name, or none, reads the pages with the service to fall back on, the choice that finds data
// in the most cases.
Settings::RankingSource rankingSourceNamed(const QString& name)
{
    if (name == QLatin1String("pages"))
        return Settings::RankingSource::Pages;
    if (name == QLatin1String("service"))
        return Settings::RankingSource::Service;
    return Settings::RankingSource::Auto;
}

} // namespace

Settings Settings::fromEnvironment()
{
    Settings settings;
    const QString home = environment("QUILLMERE_HOME");
    settings.programFolder = canonicalFolder(home.isEmpty() ? QCoreApplication::applicationDirPath() : home);
    const QString key = qEnvironmentVariable("QUILLMERE_DB_KEY");
    settings.databaseKey = key.isEmpty() ? defaultDatabaseKey() : key;
    const QString ranking = environment("QUILLMERE_RANKING_URL");
    settings.rankingBaseUrl = QUrl(ranking.isEmpty() ? QString::fromLatin1(DefaultRankingBaseUrl) : ranking);
    const QString update = environment("QUILLMERE_UPDATE_URL");
    settings.updateServerUrl = QUrl(update.isEmpty() ? QString::fromLatin1(DefaultUpdateServerUrl) : update);
    const QString service = environment("QUILLMERE_SERVICE_URL");
    settings.serviceBaseUrl = QUrl(service.isEmpty() ? QString::fromLatin1(DefaultServiceBaseUrl) : service);
    settings.rankingSource = rankingSourceNamed(environment("QUILLMERE_RANKING_SOURCE").toLower());
    return settings;
}

QString Settings::downloaderLockPath() const
{
    // Only one Dravenor runs at a time: the once-a-day stamp is written only when a run ends.
    return fileInProgramFolder(QStringLiteral("dravenor.lock"));
}
