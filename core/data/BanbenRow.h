#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Database;

// When the fund summary was last downloaded, as banben.jijinshuju holds it.
struct DownloadStamp {
    // Whether banben has its row at all; a new file always has one, a damaged one may not.
    bool hasRow = false;
    // The stored time as SQLite's datetime() normalises it ("yyyy-MM-dd HH:mm:ss"); empty when there is
    // none or the stored text is not a time.
    QString text;

    // The stored time; invalid when there is none.
    QDateTime moment() const;
};

// The address and scroll offset of one web window.
struct PageSettings {
    QString address;
    // Vertical offset in pixels every loaded page is scrolled to.
    double scrollOffset = 0;
};

// The one row of banben: the time of the last download, whether the tips are skipped at start-up, and
// the addresses of the fund information and daily quotes pages. Every read answers nullopt when the
// query failed; the reason is the database's errorString().
class BanbenRow
{
public:
    explicit BanbenRow(Database& db) : m_db(db) {}

    std::optional<DownloadStamp> downloadStamp();
    bool setDownloadTime(const QDateTime& moment);

    // Whether the settings row says to skip the tips at start-up (help is not 0). A missing row does not.
    std::optional<bool> tipsSkipped();
    bool skipTips();

    // gaikuangurl, the profile address template with its {$jjdm$} placeholder, and gkgundong.
    std::optional<PageSettings> fundInfoPage();
    // rihqurl, trimmed of the spaces the shipped row has around it, and hqgundong.
    std::optional<PageSettings> quotesPage();

private:
    std::optional<PageSettings> page(const QString& select);

    Database& m_db;
};
