#include "StaleDataCheck.h"

#include "Database.h"
#include "ValueText.h"

QString StaleDataCheck::question()
{
    return QStringLiteral("还没有下载最新数据，要继续筛选吗？\n下载最新数据点击菜单：数据管理---更新基金汇总数据");
}

bool StaleDataCheck::read(Database& db)
{
    const auto result = db.query(QStringLiteral("select datetime(jijinshuju) as jijinshuju from banben"));
    if (!result) {
        m_error = db.errorString();
        return false;
    }
    m_hasRow = !result->isEmpty();
    m_dateText = result->value(0, 0).toString();
    const QDateTime moment = parseRecordDateTime(m_dateText);
    m_date = moment.isValid() ? moment.date() : ZeroDate;
    return true;
}
