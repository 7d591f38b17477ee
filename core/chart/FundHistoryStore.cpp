/*
 * Keeps net-value histories in three tables: one row per day in jingzhib, one row per payout or
 * split in fenhongb, and the fetch time per fund in jingzhigengxin. `load()` reads the days in
 * date order, then `readDayNotes()` merges the notes by walking both date-ordered lists once.
 * `needsFetch()` compares the fetch time with the summary download stamp as text. `replace()`
 * rewrites all three tables in one transaction and rolls back on any failed step. Days are stored
 * as yyyy-MM-dd and moments in `MomentFormat`, so text order is time order; failures leave their
 * message in `m_error`.
 */
#include "FundHistoryStore.h"

#include "BanbenRow.h"
#include "Database.h"

#include <array>

namespace {

// The form SQLite's datetime() gives, so that text comparison orders the moments.
const QString MomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A day as the table keeps it, yyyy-MM-dd, written into `text`. Written out by hand: a history has
// thousands of days, and QDate's own formatting costs several times more.
QByteArrayView dayText(const QDate& date, std::array<char, 10>& text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Each part is zero-padded by digit arithmetic: month 3 gives "03", and the year always takes
    // four characters.
    text = {char('0' + year / 1000 % 10),
            char('0' + year / 100 % 10),
            char('0' + year / 10 % 10),
            char('0' + year % 10),
            '-',
            char('0' + month / 10),
            char('0' + month % 10),
            '-',
            char('0' + day / 10),
            char('0' + day % 10)};
    // The view points into the caller's array, so the next call rewrites what it shows.
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The day of a yyyy-MM-dd text; an invalid date for any other text.
QDate dayOf(QByteArrayView text)
{
    // Returns -1 as soon as a character is not a digit, so "0x" as a month makes the whole date
    // invalid.
    const auto digits = [text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    // QDate rejects parts out of range, so a month of 13 also gives an invalid date.
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

} // namespace

bool FundHistoryStore::fail()
{
    // Copies the connection's message and returns false, so a failing step can end with `return
    // fail();`.
    m_error = m_db.errorString();
    return false;
}

std::optional<NetValueHistory> FundHistoryStore::load(const QString& code)
{
    NetValueHistory history;
    const bool read =
        m_db.forEachRow(QStringLiteral("select riqi, unitvalue, leijivalue, jiaoyiri from jingzhib where code=? "
                                       "order by riqi"),
                        {code}, [&history](const RowView& row) {
                            NetValuePoint point;
                            point.date = dayOf(row.text(0));
                            point.unitValue = row.toDouble(1);
                            if (!row.isNull(2))
                                point.accumulatedValue = row.toDouble(2);
                            // A day stored before the mark was kept is known to be closed only on a weekend.
                            point.tradingDay = row.isNull(3) ? isWeekday(point.date) : row.toDouble(3) != 0;
                            history.append(point);
                        });
    // A failure of either query discards the partly read history.
    if (!read || !readDayNotes(code, history)) {
        fail();
        return std::nullopt;
    }
    return history;
}

bool FundHistoryStore::readDayNotes(const QString& code, NetValueHistory& history)
{
    const auto notes =
        m_db.query(QStringLiteral("select riqi, leixing, shuzhi from fenhongb where code=? order by riqi"), {code});
    if (!notes)
        return false;
    // Both lists are ordered by day, so `at` only moves forward. With history days 1, 2 and 5, a
    // note on day 3 stops `at` at day 5 and is skipped because the days differ.
    qsizetype at = 0;
    for (const QVariantList& note : notes->rows) {
        const QDate date = QDate::fromString(note.at(0).toString(), Qt::ISODate);
        while (at < history.size() && history.at(at).date < date)
            ++at;
        if (at == history.size())
            break;
        if (history.at(at).date != date)
            continue;
        // A note of any other kind is ignored.
        if (note.at(1).toInt() == int(DayNoteKind::Payout))
            history[at].payoutPerShare = note.at(2).toDouble();
        else if (note.at(1).toInt() == int(DayNoteKind::Split))
            history[at].splitRatio = note.at(2).toDouble();
    }
    return true;
}

std::optional<bool> FundHistoryStore::needsFetch(const QString& code)
{
    const auto fetched = m_db.query(QStringLiteral("select gengxin from jingzhigengxin where code=?"), {code});
    const auto download = BanbenRow(m_db).downloadStamp();
    if (!fetched || !download) {
        fail();
        return std::nullopt;
    }
    // No fetch row means the fund was never fetched, so it must be fetched.
    if (fetched->isEmpty())
        return true;
    const QString downloadedAt = download->text;
    // An empty download stamp never asks for a fetch. On one day, a fetch at 09:00:00 before a
    // download at 10:00:00 gives true.
    return !downloadedAt.isEmpty() && fetched->value(0, 0).toString() < downloadedAt;
}

bool FundHistoryStore::replace(const QString& code, const NetValueHistory& history, const QDateTime& fetchedAt)
{
    m_error.clear();
    if (!m_db.transaction())
        return fail();
    // All of the fund's days are deleted and rewritten; the transaction restores them if any later
    // step fails.
    bool ok = m_db.exec(QStringLiteral("delete from jingzhib where code=?"), {code});
    if (ok) {
        auto insert = m_db.prepare(
            QStringLiteral("insert into jingzhib (code, riqi, unitvalue, leijivalue, jiaoyiri) values (?,?,?,?,?)"));
        // The code is bound once at position 1 for all rows; only positions 2 to 5 are bound again
        // for each day.
        ok = insert.has_value() && insert->bindText(1, code.toUtf8());
        std::array<char, 10> day{};
        for (qsizetype i = 0; ok && i < history.size(); ++i) {
            const NetValuePoint& point = history.at(i);
            // The column's integer affinity keeps the mark as the integer 1 or 0.
            ok = insert->bindText(2, dayText(point.date, day)) && insert->bindDouble(3, point.unitValue) &&
                 (point.accumulatedValue ? insert->bindDouble(4, *point.accumulatedValue) : insert->bindNull(4)) &&
                 insert->bindDouble(5, point.tradingDay ? 1 : 0) && insert->run();
        }
        if (insert && !ok)
            m_error = insert->errorString();
    }
    // Skipped once `ok` is false, as is every later step, so the first failure decides the
    // message.
    ok = ok && m_db.exec(QStringLiteral("delete from fenhongb where code=?"), {code});
    // A history notes a payout or split on a few of its thousands of days: the statement is compiled once,
    // and only those days are written out.
    std::optional<PreparedStatement> insertNote;
    for (qsizetype i = 0; ok && i < history.size(); ++i) {
        const NetValuePoint& point = history.at(i);
        // Only positive values are written, so a day with neither a payout nor a split writes no
        // row.
        if (point.payoutPerShare <= 0 && point.splitRatio <= 0)
            continue;
        if (!insertNote) {
            insertNote =
                m_db.prepare(QStringLiteral("insert into fenhongb (code, riqi, leixing, shuzhi) values (?,?,?,?)"));
            ok = insertNote.has_value();
            if (!ok)
                break;
        }
        const QString day = point.date.toString(Qt::ISODate);
        // A day with both a payout and a split gets two rows of different kinds.
        if (point.payoutPerShare > 0)
            ok = insertNote->run({code, day, int(DayNoteKind::Payout), point.payoutPerShare});
        if (ok && point.splitRatio > 0)
            ok = insertNote->run({code, day, int(DayNoteKind::Split), point.splitRatio});
        if (!ok)
            m_error = insertNote->errorString();
    }
    // One row per fund: a refetch overwrites the earlier stamp.
    ok = ok && m_db.exec(QStringLiteral("insert or replace into jingzhigengxin (code, gengxin) values (?,?)"),
                         {code, fetchedAt.toString(MomentFormat)});
    if (ok && m_db.commit())
        return true;
    if (m_error.isEmpty())
        m_error = m_db.errorString();
    // Undoes the deletes and inserts of all three tables, leaving the previous history in place.
    m_db.rollback();
    return false;
}
