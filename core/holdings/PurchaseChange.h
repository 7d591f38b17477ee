#pragma once

#include "PurchaseRecord.h"

#include <QDate>
#include <QString>

class Database;

// Changes a record of the purchased-funds list as PurchaseBook does, but only when no recorded sale loses
// the shares it sells: removing a purchase (or lowering it, or moving it later) that a booked sale relies
// on would turn that sale into an over-sale without a word, so such a change is refused, naming the
// sales, and the user deletes them first. The change and the check run in one transaction on the
// connection it is given; a refused or failed change leaves the list as it was.
class PurchaseChange
{
public:
    enum class Outcome { Done, Refused, Failed };

    PurchaseChange(Database& db, const QDate& today) : m_db(db), m_today(today) {}

    // Removes the record with this rowid; a rowid no record has changes nothing.
    Outcome remove(qint64 rowid);
    // Overwrites the record with this rowid (Failed with PurchaseRecordGone when there is none).
    Outcome update(qint64 rowid, const PurchaseRecord& record);
    // Why the change was refused (Chinese, naming each sale by its day and shares) or failed.
    QString message() const { return m_message; }

private:
    template <typename Change>
    Outcome change(const QString& refusedChange, Change&& apply);

    Database& m_db;
    QDate m_today;
    QString m_message;
};
