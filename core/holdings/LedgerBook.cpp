/*
 * Stores the ledger's own records: sales, plans, skipped plan purchases and reinvestment choices.
 * Every change goes through write, which wraps its statements in one transaction on the shared
 * Database. On failure, write keeps the database's message in m_error. The adders return the new
 * row's id. planRefusal checks a plan without touching the database.
 */
#include "LedgerBook.h"

#include "Database.h"

namespace {

// An invalid date, such as a plan with no end, is bound as a null value, so the column stores NULL
// rather than empty text.
QVariant dayText(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

} // namespace

bool LedgerBook::write(const QList<std::pair<QString, QVariantList>>& statements)
{
    // Cleared first, so errorString describes only the latest call.
    m_error.clear();
    if (!m_db.transaction()) {
        m_error = m_db.errorString();
        return false;
    }
    for (const auto& [sql, values] : statements) {
        if (!m_db.exec(sql, values)) {
            m_error = m_db.errorString();
            // Undoes the statements that already ran, so removePlan never deletes a plan's skipped
            // days while keeping the plan.
            m_db.rollback();
            return false;
        }
    }
    if (!m_db.commit()) {
        m_error = m_db.errorString();
        m_db.rollback();
        return false;
    }
    return true;
}

std::optional<qint64> LedgerBook::addSale(const SaleEntry& sale)
{
    const QVariant shares = sale.shares ? QVariant(*sale.shares) : QVariant();
    if (!write({{QStringLiteral("insert into maichub (code, riqi, fene, shuhuifei) values (?,?,?,?)"),
                 {sale.code, dayText(sale.date), shares, sale.redemptionFee}}}))
        return std::nullopt;
    // Each adder's write ran a single insert, so this is that row's id.
    return m_db.lastInsertRowId();
}

bool LedgerBook::removeSale(qint64 id)
{
    return write({{QStringLiteral("delete from maichub where id=?"), {id}}});
}

std::optional<qint64> LedgerBook::addPlan(const PlanEntry& plan)
{
    if (!write({{QStringLiteral("insert into dingtoub (code, name, jine, zhouqi, ri, kaishi, jieshu, shengoufei, "
                                "shuhuifei) values (?,?,?,?,?,?,?,?,?)"),
                 {plan.code, plan.name, plan.amount, int(plan.frequency), plan.day, dayText(plan.start),
                  dayText(plan.end), plan.subscriptionFee, plan.redemptionFee}}}))
        return std::nullopt;
    return m_db.lastInsertRowId();
}

bool LedgerBook::endPlan(qint64 id, const QDate& lastDay)
{
    return write({{QStringLiteral("update dingtoub set jieshu=? where id=?"), {dayText(lastDay), id}}});
}

bool LedgerBook::removePlan(qint64 id)
{
    // The skipped purchases go first, in the same transaction, so no dingtoutiaoguo row is left
    // naming a removed plan.
    return write({{QStringLiteral("delete from dingtoutiaoguo where jihua=?"), {id}},
                  {QStringLiteral("delete from dingtoub where id=?"), {id}}});
}

bool LedgerBook::skipPlanPurchase(qint64 planId, const QDate& planDay)
{
    // A row that conflicts with a constraint of dingtoutiaoguo is dropped rather than failing the
    // write.
    return write({{QStringLiteral("insert or ignore into dingtoutiaoguo (jihua, riqi) values (?,?)"),
                   {planId, dayText(planDay)}}});
}

bool LedgerBook::setReinvested(const QString& code, bool reinvested)
{
    // Stored as 1 or 0, replacing any conflicting row for the code. LedgerReader treats only
    // zaitouzi=1 as reinvested.
    return write({{QStringLiteral("insert or replace into fenhongfangshi (code, zaitouzi) values (?,?)"),
                   {code, reinvested ? 1 : 0}}});
}

// The checks run in order and the first one that fails gives the message. `!(amount > 0)` also
// refuses NaN. The day must be 1 to 31 for a monthly plan and 1 to 7 for the other frequencies.
// Both fees must lie in [0, 100).
std::optional<QString> LedgerBook::planRefusal(const PlanEntry& plan, const QDate& today)
{
    if (plan.code.trimmed().isEmpty())
        return QStringLiteral("请填写定投的基金代码。");
    if (!(plan.amount > 0))
        return QStringLiteral("每期定投金额必须大于 0。");
    if (!plan.start.isValid())
        return QStringLiteral("定投开始日期不对。");
    if (plan.start > today)
        return QStringLiteral("定投开始日期 %1 在今天之后，请在开始那天再添加这个计划。")
            .arg(plan.start.toString(Qt::ISODate));
    if (plan.end.isValid() && plan.end < plan.start)
        return QStringLiteral("定投结束日期早于开始日期。");
    const bool monthly = plan.frequency == PlanFrequency::Monthly;
    if (plan.day < 1 || plan.day > (monthly ? 31 : 7))
        return monthly ? QStringLiteral("每月定投日必须在 1 到 31 之间。") : QStringLiteral("定投的星期几不对。");
    if (plan.subscriptionFee < 0 || plan.subscriptionFee >= 100 || plan.redemptionFee < 0 || plan.redemptionFee >= 100)
        return QStringLiteral("费率必须在 0 到 100 之间。");
    return std::nullopt;
}
