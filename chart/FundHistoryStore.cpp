#include "FundHistoryStore.h"

#include "Database.h"

namespace {

// The form SQLite's datetime() gives, so that text comparison orders the moments.
const QString MomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

bool FundHistoryStore::fail()
{
    m_error = m_db.errorString();
    return false;
}

std::optional<NetValueHistory> FundHistoryStore::load(const QString& code)
{
    const auto rows = m_db.query(
        QStringLiteral("select riqi, unitvalue, leijivalue from jingzhib where code=? order by riqi"), {code});
    if (!rows) {
        fail();
        return std::nullopt;
    }
    NetValueHistory history;
    history.reserve(rows->rowCount());
    for (const QVariantList& row : rows->rows) {
        NetValuePoint point;
        point.date = QDate::fromString(row.at(0).toString(), Qt::ISODate);
        point.unitValue = row.at(1).toDouble();
        if (!row.at(2).isNull())
            point.accumulatedValue = row.at(2).toDouble();
        history.append(point);
    }
    return history;
}

std::optional<bool> FundHistoryStore::needsFetch(const QString& code)
{
    const auto fetched = m_db.query(QStringLiteral("select gengxin from jingzhigengxin where code=?"), {code});
    const auto download = m_db.query(QStringLiteral("select datetime(jijinshuju) from banben"));
    if (!fetched || !download) {
        fail();
        return std::nullopt;
    }
    if (fetched->isEmpty())
        return true;
    const QString downloadedAt = download->value(0, 0).toString();
    return !downloadedAt.isEmpty() && fetched->value(0, 0).toString() < downloadedAt;
}

bool FundHistoryStore::replace(const QString& code, const NetValueHistory& history, const QDateTime& fetchedAt)
{
    m_error.clear();
    if (!m_db.transaction())
        return fail();
    bool ok = m_db.exec(QStringLiteral("delete from jingzhib where code=?"), {code});
    if (ok) {
        auto insert =
            m_db.prepare(QStringLiteral("insert into jingzhib (code, riqi, unitvalue, leijivalue) values (?,?,?,?)"));
        ok = insert.has_value();
        for (qsizetype i = 0; ok && i < history.size(); ++i) {
            const NetValuePoint& point = history.at(i);
            ok = insert->run({code, point.date.toString(Qt::ISODate), point.unitValue,
                              point.accumulatedValue ? QVariant(*point.accumulatedValue) : QVariant()});
            if (!ok)
                m_error = insert->errorString();
        }
    }
    ok = ok && m_db.exec(QStringLiteral("insert or replace into jingzhigengxin (code, gengxin) values (?,?)"),
                         {code, fetchedAt.toString(MomentFormat)});
    if (ok && m_db.commit())
        return true;
    if (m_error.isEmpty())
        m_error = m_db.errorString();
    m_db.rollback();
    return false;
}
