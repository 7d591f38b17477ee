/*
 * Reads the download stamp and records whether the summary is old enough to ask first.
 */
#include "StaleDataCheck.h"

#include "BanbenRow.h"
#include "Database.h"

QString StaleDataCheck::question()
{
    return QStringLiteral("还没有下载最新数据，要继续筛选吗？\n下载最新数据点击菜单：数据管理---更新基金汇总数据");
}

bool StaleDataCheck::read(Database& db)
{
    const auto stamp = BanbenRow(db).downloadStamp();
    if (!stamp) {
        m_error = db.errorString();
        return false;
    }
    m_hasRow = stamp->hasRow;
    m_dateText = stamp->text;
    const QDateTime moment = stamp->moment();
    // An unknown or unparsable moment becomes ZeroDate, so isStale() reports stale.
    m_date = moment.isValid() ? moment.date() : ZeroDate;
    return true;
}
