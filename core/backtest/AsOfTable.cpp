#include "AsOfTable.h"

#include "Database.h"
#include "DateRange.h"
#include "ScreenedTable.h"

SqlStatement AsOfTable::fillStatement(const QDate& day)
{
    // Each rate column comes from the range bound to the parameter of its place (?1 to ?8, as asOfRanges()
    // orders them), the day is ?9.
    QString rates;
    QString columns;
    for (qsizetype i = 0; i < asOfColumns().size(); ++i) {
        columns += QStringLiteral(", ") + asOfColumns().at(i);
        rates += QStringLiteral(", coalesce((select r.rate from qujianb r join qujiangengxin g on g.id=r.qujian "
                                "where g.sd=?%1 and g.ed=?9 and r.code=f.code), 0)")
                     .arg(i + 1);
    }
    QVariantList parameters;
    for (const DateRange& range : asOfRanges(day))
        parameters.append(range.start.toString(Qt::ISODate));
    parameters.append(day.toString(Qt::ISODate));
    // Ordered by code, so that funds of equal score keep one order from date to date.
    return {QStringLiteral("insert into %1 (code, name, unitvalue, zongrate, fongxian, xiapu, leibie, fengbi%2) "
                           "select f.code, f.name, 0, 0, 0, 0, f.leibie, 2%3 from qujianjijin f "
                           "where f.chengli is not null and f.chengli <= ?9 order by f.code")
                .arg(screenedTableName(ScreenedTable::AsOf), columns, rates),
            parameters};
}

std::optional<int> AsOfTable::build(const QDate& day)
{
    m_error.clear();
    const QString table = screenedTableName(ScreenedTable::AsOf);
    // A temporary table lives with the connection and is never written to the file.
    bool ok =
        m_db.exec(
            QStringLiteral("create temp table if not exists %1 as select * from newguizongb where 0").arg(table)) &&
        m_db.exec(QStringLiteral("delete from %1").arg(table));
    const SqlStatement fill = fillStatement(day);
    ok = ok && m_db.exec(fill.sql, fill.parameters);
    if (!ok) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    return m_db.changes();
}

std::optional<bool> AsOfTable::hasRates()
{
    m_error.clear();
    QStringList figures;
    for (const QString& column : asOfColumns())
        figures.append(column + QStringLiteral("<>0"));
    const auto found =
        m_db.query(QStringLiteral("select exists (select 1 from %1 where %2)")
                       .arg(screenedTableName(ScreenedTable::AsOf), figures.join(QStringLiteral(" or "))));
    if (!found) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    return found->value(0, 0).toLongLong() != 0;
}
