#pragma once

#include <QString>
#include <QUrl>

// Every setting of both programs with its default. Dravenor takes no options on its command line,
// so the environment is the one channel for settings:
//   QUILLMERE_HOME          program folder (default: the folder of the running executable)
//   QUILLMERE_DB_KEY        database passphrase (default: the key built from the shipped scrambled text)
//   QUILLMERE_RANKING_URL   base address of the two fund-ranking pages
//   QUILLMERE_UPDATE_URL    base address of the update server that publishes the version file
//   QUILLMERE_SERVICE_URL   base address of the fund-information site's data services
//   QUILLMERE_RANKING_SOURCE  where Dravenor reads the ranking: pages, service or auto (default)
class Settings
{
public:
    static Settings fromEnvironment();

    // Absolute, canonical, always ending in '/'.
    QString programFolder;
    QString databaseKey;
    QUrl rankingBaseUrl;
    QUrl updateServerUrl;
    QUrl serviceBaseUrl;
    // pages: the two ranking pages only; service: the site's ranking service only; auto: the pages,
    // and the service when the pages cannot be read.
    enum class RankingSource { Pages, Service, Auto };
    RankingSource rankingSource = RankingSource::Auto;

    QString databasePath() const { return programFolder + QStringLiteral("jijindata.rdlc"); }
    QString fileInProgramFolder(const QString& name) const { return programFolder + name; }
    // The lock a running Dravenor holds, beside Quillmere's own.
    QString downloaderLockPath() const;
};

inline constexpr const char* DefaultRankingBaseUrl = "http://fund.jrj.com.cn";
// Over https, so that nobody on the way can swap the download address that the check opens.
inline constexpr const char* DefaultUpdateServerUrl = "https://www.quillmere.cn";
inline constexpr const char* DefaultServiceBaseUrl = "https://fund.eastmoney.com";

// Quillmere starts Dravenor, the program file of this name in the program folder, with this one
// argument; Dravenor refuses any other start.
inline constexpr const char* DownloaderProgram = "dravenor";
inline constexpr const char* DownloaderStartToken = "jijinsheng";

