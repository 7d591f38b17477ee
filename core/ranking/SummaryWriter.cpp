#include "SummaryWriter.h"

#include "BanbenRow.h"
#include "Database.h"

#include <QVariantList>

namespace {

// Asking after every row would cost more than the insert of a row.
constexpr int RowsBetweenChecks = 256;

const QString InsertSql = QStringLiteral(
    "insert into newguizongb(code, name, ernianxing, sannianxing, xianping, xiapuping, unitvalue, jinnianrate, "
    "zhourate, yuerate, sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, xiapu, "
    "leibie, fengbi) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

void bindRow(const FundSummaryRow& row, QVariantList& values)
{
    values = {row.code,
              row.name,
              optionalText(row.ernianxing),
              optionalText(row.sannianxing),
              optionalText(row.xianping),
              optionalText(row.xiapuping),
              row.unitvalue,
              row.jinnianrate,
              row.zhourate,
              row.yuerate,
              row.sanyuerate,
              row.liuyuerate,
              row.yinianrate,
              row.ernianrate,
              row.sannianrate,
              row.zongrate,
              row.fongxian,
              row.xiapu,
              row.leibie,
              row.fengbi};
}

} // namespace

SummaryWriter::SummaryWriter(Database& db, std::function<bool(int, int)> keepGoing)
    : m_db(db), m_keepGoing(std::move(keepGoing))
{}

SummaryWriter::Result SummaryWriter::fail()
{
    m_error = m_db.errorString();
    m_db.rollback();
    return Result::Failed;
}

SummaryWriter::Result SummaryWriter::write(const SummaryRows& rows, const QDateTime& stamp)
{
    m_error.clear();
    if (!rows.openEnd) {
        m_error = QStringLiteral("没有开放式基金的数据");
        return Result::Failed;
    }
    // A cache that holds the whole new summary keeps it from spilling to the file before the commit:
    // a spill takes the exclusive lock early, and readers would wait from then on instead of only
    // for the commit itself.
    if (!m_db.exec(QStringLiteral("PRAGMA cache_size = -65536")) || !m_db.transaction()) {
        m_error = m_db.errorString();
        return Result::Failed;
    }
    // Without a new closed-end page its previous rows are kept; every other row is replaced.
    const QString replaced = rows.closedEnd ? QStringLiteral("delete from newguizongb")
                                            : QStringLiteral("delete from newguizongb where fengbi is not 1");
    if (!m_db.exec(replaced))
        return fail();
    std::optional<PreparedStatement> insert = m_db.prepare(InsertSql);
    if (!insert)
        return fail();

    const int total = rows.count();
    int done = 0;
    QVariantList values;
    for (const auto* part : {&rows.openEnd, &rows.closedEnd}) {
        if (!*part)
            continue;
        for (const FundSummaryRow& row : **part) {
            bindRow(row, values);
            if (!insert->run(values)) {
                m_error = insert->errorString();
                m_db.rollback();
                return Result::Failed;
            }
            if (++done % RowsBetweenChecks == 0 && m_keepGoing && !m_keepGoing(done, total)) {
                m_db.rollback();
                return Result::Stopped;
            }
        }
    }
    insert.reset();
    if (!BanbenRow(m_db).setDownloadTime(stamp) || !m_db.commit())
        return fail();
    return Result::Written;
}
