#include "Settings.h"

#include "DatabaseKey.h"
#include "FolderAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace {

const QString DatabaseFileName = QStringLiteral("jijindata.rdlc");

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

// The install prefix when `executableFolder` is where an install puts Quillmere (bin) or Dravenor (its
// program folder under lib); empty otherwise. Found from the executable, so that an unpacked package
// runs wherever it lies.
QString installPrefixOf(const QString& executableFolder)
{
    const QString folder = QDir::cleanPath(executableFolder);
    for (const char* installed : {QUILLMERE_INSTALL_BINDIR, QUILLMERE_INSTALL_PROGRAMDIR}) {
        const QString suffix = QLatin1Char('/') + QLatin1String(installed);
        if (folder.endsWith(suffix))
            return folder.chopped(suffix.size());
    }
    return {};
}

// Dravenor lies beside Quillmere in a portable copy and in the install's program folder otherwise.
QString downloaderFolderFor(const QString& executableFolder, const QString& installPrefix)
{
    if (QFileInfo(executableFolder + QLatin1String(DownloaderProgram)).isFile() || installPrefix.isEmpty())
        return executableFolder;
    return canonicalFolder(installPrefix + QLatin1Char('/') + QLatin1String(QUILLMERE_INSTALL_PROGRAMDIR));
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

FolderLayout resolveFolderLayout(const QString& homeVariable, const QString& executableFolder,
                                 const QString& installedDataFolder, const QString& userDataFolder)
{
    if (!homeVariable.isEmpty()) {
        const QString home = canonicalFolder(homeVariable);
        return {home, home};
    }
    const QString programFolder = canonicalFolder(executableFolder);
    if (QFileInfo(programFolder + DatabaseFileName).isFile())
        return {programFolder, programFolder};
    return {canonicalFolder(userDataFolder), canonicalFolder(installedDataFolder)};
}

std::optional<QString> prepareWritableFolder(const Settings& settings)
{
    if (const std::optional<QString> reason = writableFolderFailure(settings.programFolder)) {
        return QStringLiteral("无法建立数据文件夹：") + QDir::toNativeSeparators(settings.programFolder) +
               QLatin1Char('\n') + *reason;
    }
    const QString database = settings.databasePath();
    const QString installedTemplate = settings.resourcePath(DatabaseFileName);
    if (QFileInfo::exists(database) || !QFileInfo(installedTemplate).isFile() ||
        QFileInfo(installedTemplate) == QFileInfo(database))
        return std::nullopt;
    // Copied under another name and renamed into place: a copy cut short never passes for the database,
    // and the rename refuses to replace a database that another start put there meanwhile.
    const QString partial = database + QStringLiteral(".new");
    QFile::remove(partial);
    const bool copied = QFile::copy(installedTemplate, partial) &&
                        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner) &&
                        QFile::rename(partial, database);
    QFile::remove(partial);
    if (!copied && !QFileInfo::exists(database))
        return QStringLiteral("无法建立数据库：") + QDir::toNativeSeparators(database);
    return std::nullopt;
}

QString Settings::downloaderPath() const
{
    return (downloaderFolder.isEmpty() ? programFolder : downloaderFolder) + QLatin1String(DownloaderProgram);
}

Settings Settings::fromEnvironment()
{
    Settings settings;
    const QString executableFolder = canonicalFolder(QCoreApplication::applicationDirPath());
    const QString prefix = installPrefixOf(executableFolder);
    const QString installedData =
        prefix.isEmpty() ? executableFolder : prefix + QLatin1Char('/') + QLatin1String(QUILLMERE_INSTALL_DATADIR);
    // The same folder for both programs: Quillmere's AppDataLocation, whatever the running program's name.
    const QString userData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quillmere");
    const FolderLayout layout =
        resolveFolderLayout(environment("QUILLMERE_HOME"), executableFolder, installedData, userData);
    settings.programFolder = layout.writableFolder;
    settings.resourceFolder = layout.resourceFolder;
    settings.downloaderFolder = downloaderFolderFor(executableFolder, prefix);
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
    settings.rankingSource = rankingSourceNamed(environment("QUILLMERE_RANKING_SOURCE").toLower());
    return settings;
}

QString Settings::downloaderLockPath() const
{
    // Only one Dravenor runs at a time: the once-a-day stamp is written only when a run ends.
    return fileInProgramFolder(QStringLiteral("dravenor.lock"));
}
