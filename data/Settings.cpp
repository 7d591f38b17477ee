#include "Settings.h"

#include "DatabaseKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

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
    // A rate that does not read as a number keeps the default rather than turning every Sharpe ratio wrong.
    bool isNumber = false;
    const double riskFree = environment("QUILLMERE_RISK_FREE_RATE").toDouble(&isNumber);
    if (isNumber && std::isfinite(riskFree))
        settings.riskFreeRatePercent = riskFree;
    return settings;
}
