/*
 * Removes or overwrites a purchase through PurchaseBook and refuses the edit when a sale that was
 * booked before it can no longer be booked after it. change reads the ledger, applies the edit
 * inside a database transaction, reads the ledger again and compares the two valuations with
 * salesLost. A lost sale rolls the transaction back and returns Refused with a message naming the
 * sales; otherwise it commits. Without any sales the edit is applied directly.
 */
#include "PurchaseChange.h"

#include "Database.h"
#include "Holdings.h"
#include "LedgerReader.h"
#include "PurchaseBook.h"

#include <QHash>

namespace {

// The sales booked with the records `before` that the records `after` can no longer book, as the
// transactions list names them: "2024-03-06 卖出的 500.00 份".
QStringList salesLost(const LedgerRecords& before, const LedgerRecords& after, const QDate& today)
{
    // Sales booked without a problem before the change, by sale id; a sale that already had a
    // problem is never reported.
    QHash<qint64, LedgerEvent> booked;
    for (const LedgerEvent& event : valueHoldings(before, today).events) {
        if (event.kind == LedgerEvent::Kind::Sale && event.problem.isEmpty())
            booked.insert(event.saleId, event);
    }
    QStringList lost;
    for (const LedgerEvent& event : valueHoldings(after, today).events) {
        // Only a sale booked before that now has a problem counts as lost; a sale absent after the
        // change is not reported.
        if (event.kind != LedgerEvent::Kind::Sale || event.problem.isEmpty() || !booked.contains(event.saleId))
            continue;
        const LedgerEvent& sale = booked.value(event.saleId);
        lost.append(QStringLiteral("%1 卖出的 %2 份")
                        .arg(sale.date.toString(Qt::ISODate), QString::number(sale.shares.value_or(0), 'f', 2)));
    }
    return lost;
}

} // namespace

template <typename Change>
PurchaseChange::Outcome PurchaseChange::change(const QString& refusedChange, Change&& apply)
{
    m_message.clear();
    const auto before = readLedgerRecords(m_db, &m_message);
    if (!before)
        return Outcome::Failed;
    PurchaseBook book(m_db);
    // Without sales no change can take shares from one.
    if (before->sales.isEmpty()) {
        // With no sales the edit runs outside a transaction and the ledger is not read again.
        if (apply(book))
            return Outcome::Done;
        m_message = book.errorString();
        return Outcome::Failed;
    }
    if (!m_db.transaction()) {
        m_message = m_db.errorString();
        return Outcome::Failed;
    }
    // Each failure after the transaction began rolls it back, so the list stays as it was.
    const auto fail = [this](const QString& reason) {
        m_message = reason;
        m_db.rollback();
        return Outcome::Failed;
    };
    if (!apply(book))
        return fail(book.errorString());
    QString error;
    // Read on the same connection inside the transaction, so it sees the uncommitted edit.
    const auto after = readLedgerRecords(m_db, &error);
    if (!after)
        return fail(error);
    const QStringList lost = salesLost(*before, *after, m_today);
    if (!lost.isEmpty()) {
        m_db.rollback();
        // The refusal names each lost sale after the edit's own reason, choosing the singular or
        // plural wording by how many there are.
        m_message = QStringLiteral("%1：%2要用到它的份额。请先在“持仓收益”的交易记录中删除%3。")
                        .arg(refusedChange, lost.join(QStringLiteral("、")),
                             lost.size() > 1 ? QStringLiteral("这些卖出") : QStringLiteral("这笔卖出"));
        return Outcome::Refused;
    }
    if (!m_db.commit())
        return fail(m_db.errorString());
    return Outcome::Done;
}

PurchaseChange::Outcome PurchaseChange::remove(qint64 rowid)
{
    return change(QStringLiteral("不能删除这笔购买"), [rowid](PurchaseBook& book) { return book.remove(rowid); });
}

PurchaseChange::Outcome PurchaseChange::update(qint64 rowid, const PurchaseRecord& record)
{
    return change(QStringLiteral("不能这样修改这笔购买"),
                  [rowid, &record](PurchaseBook& book) { return book.update(rowid, record); });
}
