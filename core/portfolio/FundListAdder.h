#pragma once

#include "Database.h"

#include <QDate>
#include <QString>

// Puts a fund into the watch list (guanzhub) or the purchased list (goumaib). Each add checks and
// writes inside one transaction, so a fund is never listed twice and a failed add leaves nothing behind.
class FundListAdder
{
public:
    enum class Outcome { Added, AlreadyListed, UnknownCode, Failed };
    // What to do with a code the fund summary does not list: a fund picked in a grid is added to the
    // summary with its code and name only; a typed code is refused.
    enum class UnknownCodePolicy { AddToSummary, Refuse };

    // `today` dates the new rows (time of day 00:00:00).
    FundListAdder(Database& db, QDate today) : m_db(db), m_today(today) {}

    // A new watch-list row of the code with the attention level "☆". The name stored is `name` when the
    // summary row is made here from the picked fund, otherwise the summary's name for a typed code
    // (Refuse), and the picked name for a picked fund already in the summary.
    Outcome addToWatchList(const QString& code, const QString& name, UnknownCodePolicy policy);
    // A new purchase record of the code holding only its date, code, the summary's name and the summary's
    // unit value with four decimals as the unit value on the purchase day (null when the summary has none).
    Outcome addToPurchases(const QString& code, const QString& name, UnknownCodePolicy policy);

    // Why the last add returned Failed.
    QString errorString() const { return m_error; }

private:
    struct SummaryRow {
        bool found = false;
        QVariant name;
        QVariant unitValue;
    };

    std::optional<SummaryRow> summaryRow(const QString& code);
    enum class List { WatchList, Purchases };

    std::optional<bool> isListed(List list, const QString& code);
    Outcome add(List list, const QString& code, const QString& name, UnknownCodePolicy policy);
    Outcome fail();

    Database& m_db;
    QDate m_today;
    QString m_error;
};

// The date of a new list row as stored: "2008-03-07 00:00:00".
QString listEntryDate(QDate day);
// "##0.0000": four decimals, at least one integer digit, no thousands separator (1.2 gives "1.2000").
QString fourDecimals(double value);
