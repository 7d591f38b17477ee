/*
 * Keeps fund returns per date range in three tables through Database. missing compares each wanted
 * range's stored fetch time with the summary's stamp and decides which ranges to fetch again.
 * store writes one range in a single transaction: it updates or inserts the range row, looks up
 * the range's id, deletes its old returns, then inserts one return row per fund and upserts each
 * fund's details. Any failing step rolls the transaction back and leaves the error in m_error.
 */
#include "RangeStore.h"

#include "Database.h"

#include <QSet>

namespace {

// The same format writes and parses the fetch time; a stored text in another format parses as
// invalid, and missing treats it as an end still open.
const QString MomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

std::optional<QList<DateRange>> RangeStore::missing(const QList<DateRange>& wanted, const QDateTime& summaryStamp)
{
    m_error.clear();
    QList<DateRange> toFetch;
    QSet<DateRange> seen;
    // Duplicate ranges are skipped, so each range is queried and returned once.
    for (const DateRange& range : wanted) {
        if (seen.contains(range))
            continue;
        seen.insert(range);
        const auto stored = m_db.query(QStringLiteral("select gengxin from qujiangengxin where sd=? and ed=?"),
                                       {range.start.toString(Qt::ISODate), range.end.toString(Qt::ISODate)});
        if (!stored) {
            m_error = m_db.errorString();
            return std::nullopt;
        }
        if (stored->isEmpty()) {
            toFetch.append(range);
            continue;
        }
        const QDateTime fetchedAt = QDateTime::fromString(stored->value(0, 0).toString(), MomentFormat);
        // A range is open when it was fetched on or before its end day: a range ending on day D
        // fetched on D still counts as open, and fetched on D+1 it does not.
        const bool endWasOpen = !fetchedAt.isValid() || range.end >= fetchedAt.date();
        // With an invalid summaryStamp, a stored range is never fetched again.
        if (endWasOpen && summaryStamp.isValid() && summaryStamp > fetchedAt)
            toFetch.append(range);
    }
    return toFetch;
}

bool RangeStore::store(const DateRange& range, const QList<RangeFund>& funds, const QDateTime& fetchedAt)
{
    m_error.clear();
    if (!m_db.transaction())
        return fail();
    const QString start = range.start.toString(Qt::ISODate);
    const QString end = range.end.toString(Qt::ISODate);
    // The range keeps its id when it is fetched again, so its old returns are found and replaced.
    bool ok = m_db.exec(QStringLiteral("update qujiangengxin set gengxin=? where sd=? and ed=?"),
                        {fetchedAt.toString(MomentFormat), start, end});
    // No changed row means the range was never stored, so a new row is inserted.
    if (ok && m_db.changes() == 0) {
        ok = m_db.exec(QStringLiteral("insert into qujiangengxin (sd, ed, gengxin) values (?, ?, ?)"),
                       {start, end, fetchedAt.toString(MomentFormat)});
    }
    std::optional<QueryResult> id;
    if (ok) {
        id = m_db.query(QStringLiteral("select id from qujiangengxin where sd=? and ed=?"), {start, end});
        ok = id && !id->isEmpty();
        // The look-up itself succeeded, so the connection holds no error that would say why.
        if (id && id->isEmpty())
            m_error = QStringLiteral("写入区间 %1 后找不到它的记录。").arg(range.text());
    }
    // rangeId is null only when ok is false, in which case the delete below is not run.
    const QVariant rangeId = ok ? id->value(0, 0) : QVariant();
    ok = ok && m_db.exec(QStringLiteral("delete from qujianb where qujian=?"), {rangeId});
    std::optional<PreparedStatement> insertRate;
    std::optional<PreparedStatement> insertFund;
    if (ok) {
        insertRate = m_db.prepare(QStringLiteral("insert into qujianb (qujian, code, rate) values (?, ?, ?)"));
        insertFund = m_db.prepare(
            QStringLiteral("insert or replace into qujianjijin (code, name, leibie, chengli) values (?, ?, ?, ?)"));
        ok = insertRate && insertFund;
    }
    for (qsizetype i = 0; ok && i < funds.size(); ++i) {
        const RangeFund& fund = funds.at(i);
        // A missing rate and an invalid inception date are written as nulls.
        const QVariant rate = fund.rate ? QVariant(*fund.rate) : QVariant();
        const QVariant inception =
            fund.inception.isValid() ? QVariant(fund.inception.toString(Qt::ISODate)) : QVariant();
        ok = insertRate->run({rangeId, fund.code, rate});
        if (!ok) {
            m_error = insertRate->errorString();
            break;
        }
        // Funds upsert by code, so the latest range stored sets a fund's name, category and
        // inception date.
        ok = insertFund->run({fund.code, fund.name, fund.leibie, inception});
        if (!ok)
            m_error = insertFund->errorString();
    }
    insertRate.reset();
    insertFund.reset();
    // A specific message set earlier wins over the connection's error, and the rollback undoes
    // every write of this call.
    if (!ok || !m_db.commit()) {
        if (m_error.isEmpty())
            m_error = m_db.errorString();
        m_db.rollback();
        return false;
    }
    return true;
}

bool RangeStore::fail()
{
    m_error = m_db.errorString();
    return false;
}
