#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The one-year deposit rate of the big state banks, a common stand-in for the risk-free rate.
inline constexpr double DefaultRiskFreeRatePercent = 1.5;

// Every setting of both programs with its default. Dravenor takes no options on its command line,
// so the environment is the one channel for settings:
//   QUILLMERE_HOME          folder of every file, read-only and writable (default: see resolveFolderLayout)
//   QUILLMERE_DB_KEY        database passphrase (default: the key built from the shipped scrambled text)
//   QUILLMERE_RANKING_URL   base address of the two fund-ranking pages
//   QUILLMERE_UPDATE_URL    base address of the update server that publishes the version file
//   QUILLMERE_SERVICE_URL   base address of the fund-information site's data services
//   QUILLMERE_RISK_FREE_RATE  yearly risk-free rate in percent for the Sharpe ratio of the net-value chart
//   QUILLMERE_RANKING_SOURCE  where Dravenor reads the ranking: pages, service or auto (default)
class Settings
{
public:
    static Settings fromEnvironment();

    // Absolute, canonical, always ending in '/'.
    // The writable folder: the database, read.ini, banben.ini and the lock files.
    QString programFolder;
    // The folder of the read-only files, like the one above: the skin, the help pages, the template
    // database, sisisansan.htm. Empty means programFolder, as in a portable copy.
    QString resourceFolder;
    // Where Dravenor's program file lies, like the folders above. Empty means programFolder.
    QString downloaderFolder;
    QString databaseKey;
    QUrl rankingBaseUrl;
    QUrl updateServerUrl;
    QUrl serviceBaseUrl;
    // Percent a year.
    double riskFreeRatePercent = DefaultRiskFreeRatePercent;
    // pages: the two ranking pages only; service: the site's ranking service only; auto: the pages,
    // and the service when the pages cannot be read.
    enum class RankingSource { Pages, Service, Auto };
    RankingSource rankingSource = RankingSource::Auto;

    QString databasePath() const { return programFolder + QStringLiteral("jijindata.rdlc"); }
    QString fileInProgramFolder(const QString& name) const { return programFolder + name; }
    QString readOnlyFolder() const { return resourceFolder.isEmpty() ? programFolder : resourceFolder; }
    QString resourcePath(const QString& name) const { return readOnlyFolder() + name; }
    QString downloaderPath() const;
    // The lock a running Dravenor holds, beside Quillmere's own.
    QString downloaderLockPath() const;
};

// The two folders of one copy, ending in '/'.
struct FolderLayout {
    QString writableFolder;
    QString resourceFolder;
};

// Decides where a copy keeps its files: in `homeVariable` (QUILLMERE_HOME) when it is set; else in the
// executable's folder when that holds the database (a portable copy); else, as an installed copy, the
// read-only files in `installedDataFolder` and the writable ones in `userDataFolder`. Reads nothing but
// whether the executable's folder holds the database.
FolderLayout resolveFolderLayout(const QString& homeVariable, const QString& executableFolder,
                                 const QString& installedDataFolder, const QString& userDataFolder);

// Makes the writable folder ready before anything opens or locks a file in it: creates it when missing
// and, when it holds no database yet, puts a copy of the template database there. An existing database
// is never replaced. Returns the reason when the folder could not be made ready.
std::optional<QString> prepareWritableFolder(const Settings& settings);

inline constexpr const char* DefaultRankingBaseUrl = "http://fund.jrj.com.cn";
// Over https, so that nobody on the way can swap the download address that the check opens.
inline constexpr const char* DefaultUpdateServerUrl = "https://www.quillmere.cn";
inline constexpr const char* DefaultServiceBaseUrl = "https://fund.eastmoney.com";

// Quillmere starts Dravenor, the program file of this name, with this one argument; Dravenor refuses
// any other start.
inline constexpr const char* DownloaderProgram = "dravenor";
inline constexpr const char* DownloaderStartToken = "jijinsheng";
