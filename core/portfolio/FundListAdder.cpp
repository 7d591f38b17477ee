/*
 * Adds a fund to the watch list or the purchase list through one private add. add opens a
 * transaction and checks the summary and the target list in an order set by the policy. It may
 * insert a summary row, then writes the list row and commits. Database failures go through fail,
 * which saves the error before rolling back, while refusals roll back with no error. listEntryDate
 * and fourDecimals format the stored date and unit value.
 */
#include "FundListAdder.h"

#include "WatchList.h"

FundListAdder::Outcome FundListAdder::addToWatchList(const QString& code, const QString& name, UnknownCodePolicy policy)
{
    return add(List::WatchList, code, name, policy);
}

FundListAdder::Outcome FundListAdder::addToPurchases(const QString& code, const QString& name, UnknownCodePolicy policy)
{
    return add(List::Purchases, code, name, policy);
}

FundListAdder::Outcome FundListAdder::add(List list, const QString& code, const QString& name, UnknownCodePolicy policy)
{
    m_error.clear();
    if (!m_db.transaction())
        return fail();

    // A typed code must be a listed fund before anything else is checked; a picked fund is first
    // checked against the target list.
    std::optional<SummaryRow> summary;
    if (policy == UnknownCodePolicy::Refuse) {
        summary = summaryRow(code);
        if (!summary)
            return fail();
        if (!summary->found) {
            m_db.rollback();
            return Outcome::UnknownCode;
        }
    }
    const std::optional<bool> listed = isListed(list, code);
    if (!listed)
        return fail();
    if (*listed) {
        m_db.rollback();
        return Outcome::AlreadyListed;
    }
    // Under AddToSummary the summary is read only after the duplicate check. A missing code is
    // inserted with code and name alone, and the in-memory row has no unit value, so a purchase
    // added this way stores a null purchase value.
    if (policy == UnknownCodePolicy::AddToSummary) {
        summary = summaryRow(code);
        if (!summary)
            return fail();
        if (!summary->found) {
            if (!m_db.exec(QStringLiteral("INSERT INTO  newguizongb(code,name)  values(?,?)"), {code, name}))
                return fail();
            summary = SummaryRow{true, name, QVariant()};
        }
    }

    const QString date = listEntryDate(m_today);
    bool written = false;
    if (list == List::WatchList) {
        const QVariant storedName = policy == UnknownCodePolicy::AddToSummary ? QVariant(name) : summary->name;
        written = m_db.exec(QStringLiteral("INSERT INTO  guanzhub(code,name,riqi,guanzhuchd) values(?,?,?,?)"),
                            {code, storedName, date, NewAttentionLevel});
    } else {
        bool isNumber = false;
        const double unitValue = summary->unitValue.toDouble(&isNumber);
        // A stored unit value of 1.23456 becomes 1.2346 through fourDecimals and is written as a
        // number. A null or non-numeric value is written as null.
        const QVariant purchaseValue =
            summary->unitValue.isNull() || !isNumber ? QVariant() : QVariant(fourDecimals(unitValue).toDouble());
        written = m_db.exec(QStringLiteral("INSERT INTO  goumaib(riqi,code,name,goujinzhi) values(?,?,?,?) "),
                            {date, code, summary->name, purchaseValue});
    }
    // A failed commit also goes through fail, so the rows written earlier in this add are rolled
    // back.
    if (!written || !m_db.commit())
        return fail();
    return Outcome::Added;
}

std::optional<FundListAdder::SummaryRow> FundListAdder::summaryRow(const QString& code)
{
    const auto found =
        m_db.query(QStringLiteral("select code as code,name as name,unitvalue FROM newguizongb where code=?"), {code});
    if (!found)
        return std::nullopt;
    // No row is not an error: found stays false and name and unit value stay null.
    if (found->isEmpty())
        return SummaryRow{};
    return SummaryRow{true, found->value(0, QStringLiteral("name")), found->value(0, QStringLiteral("unitvalue"))};
}

std::optional<bool> FundListAdder::isListed(List list, const QString& code)
{
    const auto found = m_db.query(list == List::WatchList ? QStringLiteral("select code  FROM guanzhub where code=?")
                                                          : QStringLiteral("select code  FROM goumaib where code=?"),
                                  {code});
    if (!found)
        return std::nullopt;
    // Any row with the code counts as listed.
    return !found->isEmpty();
}

FundListAdder::Outcome FundListAdder::fail()
{
    // Read before the rollback, so the text describes the step that failed.
    m_error = m_db.errorString();
    m_db.rollback();
    return Outcome::Failed;
}

QString listEntryDate(QDate day)
{
    // Written without a moment in local time: that consults the time zone for every row, which cost an
    // import of thousands of purchases more than storing them.
    return day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
}

QString fourDecimals(double value)
{
    QString text = QString::number(value, 'f', 4);
    // Values just below zero, such as -0.00004, round to "-0.0000" and are stored as "0.0000".
    if (text == QLatin1String("-0.0000"))
        text = QStringLiteral("0.0000");
    return text;
}
