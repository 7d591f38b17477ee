/*
 * Reads and edits the watch table guanzhub through the shared Database, joining it with the
 * summary table newguizongb for display. No error is kept here: errorString() forwards the
 * database's own text, so it must be read before another statement runs.
 */
#include "WatchList.h"

std::optional<QueryResult> WatchList::rows()
{
    // The join in the where clause is an inner join, which is why a watched code absent from the
    // summary drops out.
    return m_db.query(QStringLiteral(
        "select newguizongb.code as 基金代码,newguizongb.name as 基金名称,guanzhub.riqi as 加入日期,"
        "guanzhub.guanzhuchd as 关注程度,newguizongb.unitvalue as 单位净值,newguizongb.ernianxing as 星级评价,"
        "newguizongb.zhourate as 周增长率,newguizongb.yuerate as 月增长率,newguizongb.liuyuerate as 六月增长率,"
        "newguizongb.yinianrate as 一年增长率,newguizongb.ernianrate as 两年年化回报率,"
        "newguizongb.sannianrate as 三年年化回报率,newguizongb.xianping as 风险评价,newguizongb.zongrate as 总回报,"
        "newguizongb.jinnianrate as 今年回报  FROM guanzhub,newguizongb where guanzhub.code=newguizongb.code "));
}

bool WatchList::setAttentionLevel(const QString& code, const QString& level)
{
    return m_db.exec(QStringLiteral("update guanzhub set guanzhuchd=? where code=?"), {level.trimmed(), code});
}

bool WatchList::remove(const QString& code)
{
    return m_db.exec(QStringLiteral("delete from  guanzhub  where code=?"), {code});
}

QStringList WatchList::attentionLevels()
{
    return {QStringLiteral("☆"), QStringLiteral("☆☆"), QStringLiteral("☆☆☆"), QStringLiteral("☆☆☆☆"),
            QStringLiteral("☆☆☆☆☆")};
}
