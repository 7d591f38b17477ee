/*
 * Reads and writes banben's one settings row through the shared Database. Each reader runs one
 * query and returns nullopt only when that query fails. Otherwise it builds its value from row 0,
 * where QueryResult::value gives an invalid variant for a missing row, so an empty table reads as
 * empty text and 0. Writers update every row of banben without a where clause and report only
 * whether the statement ran.
 */
#include "BanbenRow.h"

#include "Database.h"
#include "ValueText.h"

QDateTime DownloadStamp::moment() const
{
    return parseRecordDateTime(text);
}

std::optional<DownloadStamp> BanbenRow::downloadStamp()
{
    const auto result = m_db.query(QStringLiteral("select datetime(jijinshuju) from banben"));
    if (!result)
        return std::nullopt;
    // datetime() answers NULL for an empty text or one that is not a time; both read as no download.
    return DownloadStamp{!result->isEmpty(), result->value(0, 0).toString()};
}

bool BanbenRow::setDownloadTime(const QDateTime& moment)
{
    return m_db.exec(QStringLiteral("update banben set jijinshuju=?"), {recordDateTime(moment)});
}

std::optional<bool> BanbenRow::tipsSkipped()
{
    const auto result = m_db.query(QStringLiteral("select help from banben"));
    if (!result)
        return std::nullopt;
    // A missing row and a help of 0 both answer false; a text help converts through toLongLong, so
    // a non-numeric text also reads as 0.
    return !result->isEmpty() && result->value(0, 0).toLongLong() != 0;
}

bool BanbenRow::skipTips()
{
    return m_db.exec(QStringLiteral("update banben set help=1"));
}

std::optional<PageSettings> BanbenRow::fundInfoPage()
{
    return page(QStringLiteral("select gaikuangurl, gkgundong from banben"));
}

std::optional<PageSettings> BanbenRow::quotesPage()
{
    auto settings = page(QStringLiteral("select rihqurl, hqgundong from banben"));
    // Only the address is trimmed; the scroll offset passes through as read.
    if (settings)
        settings->address = settings->address.trimmed();
    return settings;
}

// The select must name the address column first and the offset second, since both are read by
// position from row 0.
std::optional<PageSettings> BanbenRow::page(const QString& select)
{
    const auto result = m_db.query(select);
    if (!result)
        return std::nullopt;
    // An empty settings row leaves the defaults: no address, no offset.
    return PageSettings{result->value(0, 0).toString(), result->value(0, 1).toDouble()};
}
