/*
 * Reads and edits the purchased-funds table goumaib through bound statements on the shared
 * Database, and looks up fund names in the summary table newguizongb. Every public method first
 * clears m_error, and each database failure goes through fail(), which copies the database's error
 * text, so errorString() describes only the last call. savingOf combines a look-up by rowid with
 * isCodeListed to choose between overwriting and adding. update adds its own refusal when the
 * statement ran but touched no row.
 */
#include "PurchaseBook.h"

#include "FundListAdder.h"

std::optional<QueryResult> PurchaseBook::rows()
{
    m_error.clear();
    auto result = m_db.query(QStringLiteral(
        "select rowid as ID, riqi as 购买日期,code as 基金代码,name as 基金名称,zongjine as 购买总金额,"
        "shengoufei as 申购费率,shuhuifei as 赎回费率,goujinzhi as 购买日累计净值,shujinzhi as 赎回日累计净值,"
        "shouyi as 收益额 FROM goumaib  order by riqi desc,rowid asc"));
    if (!result)
        fail();
    return result;
}

std::optional<bool> PurchaseBook::isCodeListed(const QString& code)
{
    m_error.clear();
    const auto found = m_db.query(QStringLiteral("select code  FROM goumaib where code=?"), {code});
    if (!found) {
        fail();
        return std::nullopt;
    }
    // An empty result means no record holds the code. A failed query is reported separately as
    // nullopt, never as false.
    return !found->isEmpty();
}

std::optional<PurchaseSaving> PurchaseBook::savingOf(const QString& code, std::optional<qint64> filledFrom)
{
    m_error.clear();
    if (filledFrom) {
        // Example: filled from rowid 5 holding "000001" and saving "000001" updates rowid 5.
        // Saving "110022", or a rowid since deleted (empty result), falls through to the listing
        // check.
        const auto filled = m_db.query(QStringLiteral("select code  FROM goumaib where rowid=?"), {*filledFrom});
        if (!filled) {
            fail();
            return std::nullopt;
        }
        if (!filled->isEmpty() && filled->value(0, 0).toString() == code)
            return PurchaseSaving::UpdateRecord;
    }
    const std::optional<bool> listed = isCodeListed(code);
    if (!listed)
        return std::nullopt;
    // A code already listed is added without asking; an unlisted one needs the user's agreement
    // first.
    return *listed ? PurchaseSaving::AddPurchase : PurchaseSaving::AddAfterConfirming;
}

std::optional<qint64> PurchaseBook::insert(const PurchaseRecord& record)
{
    m_error.clear();
    if (!m_db.exec(QStringLiteral("INSERT INTO  goumaib(riqi,code,name,zongjine,shengoufei,shuhuifei,goujinzhi,"
                                  "shujinzhi,shouyi) values(?,?,?,?,?,?,?,?,?)"),
                   {listEntryDate(record.date), record.code, record.name, record.amount, record.subscriptionFee,
                    record.redemptionFee, record.buyValue, record.sellValue, record.profit})) {
        fail();
        return std::nullopt;
    }
    return m_db.lastInsertRowId();
}

bool PurchaseBook::update(qint64 rowid, const PurchaseRecord& record)
{
    m_error.clear();
    if (!m_db.exec(QStringLiteral("update goumaib set riqi=?,code=?,name=?,zongjine=?,shengoufei=?,shuhuifei=?,"
                                  "goujinzhi=?,shujinzhi=?,shouyi=? where rowid=?"),
                   {listEntryDate(record.date), record.code, record.name, record.amount, record.subscriptionFee,
                    record.redemptionFee, record.buyValue, record.sellValue, record.profit, rowid}))
        return fail();
    // A successful update of a rowid that no longer exists changes zero rows. That case becomes
    // PurchaseRecordGone, so the caller does not report a save that wrote nothing.
    if (m_db.changes() == 0) {
        m_error = PurchaseRecordGone;
        return false;
    }
    return true;
}

bool PurchaseBook::remove(qint64 rowid)
{
    m_error.clear();
    if (!m_db.exec(QStringLiteral("delete FROM goumaib  where rowid=?"), {rowid}))
        return fail();
    return true;
}

std::optional<QString> PurchaseBook::fundName(const QString& code)
{
    m_error.clear();
    const auto found = m_db.query(QStringLiteral("select code,name FROM newguizongb where code=?"), {code});
    if (!found) {
        fail();
        return std::nullopt;
    }
    if (found->isEmpty())
        return std::nullopt;
    // Only the first matching summary row is read.
    return found->value(0, QStringLiteral("name")).toString();
}

// Returns false so the bool methods can end with return fail().
bool PurchaseBook::fail()
{
    m_error = m_db.errorString();
    return false;
}
