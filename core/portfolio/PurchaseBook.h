#pragma once

#include "Database.h"
#include "PurchaseRecord.h"

#include <optional>

// What saving the calculator does with its record.
enum class PurchaseSaving {
    UpdateRecord,      // over the record the calculator was filled from, which holds the same code
    AddPurchase,       // a further purchase of a fund the list already holds
    AddAfterConfirming // the first purchase of a fund the list does not hold yet, added when the user agrees
};

// The purchased-funds list (goumaib), whose records are known by their rowid. Every value is bound.
class PurchaseBook
{
public:
    explicit PurchaseBook(Database& db) : m_db(db) {}

    // Every record, newest purchase date first, records of one date in the order they were added; the
    // columns headed by the grid's captions, the rowid first. nullopt on failure (errorString()).
    std::optional<QueryResult> rows();
    // Whether any record has the code; nullopt on failure.
    std::optional<bool> isCodeListed(const QString& code);
    // How a record of this code is saved when the calculator was filled from the record `filledFrom`
    // (nullopt when it was not). Only a record of the same code is ever written over: people buy one fund
    // several times, and a save must never replace the purchase of another fund. nullopt on failure.
    std::optional<PurchaseSaving> savingOf(const QString& code, std::optional<qint64> filledFrom);
    // Adds the record with every column; returns its rowid, nullopt on failure.
    std::optional<qint64> insert(const PurchaseRecord& record);
    // Overwrites the record with this rowid. Returns false and sets errorString()
    // when the statement failed or no record has that rowid.
    bool update(qint64 rowid, const PurchaseRecord& record);
    // Removes the record with this rowid; a rowid no record has changes nothing. False on failure.
    bool remove(qint64 rowid);
    // The fund summary's name for the code (empty when the summary has no name); nullopt when the summary
    // does not list the code or the look-up failed (then errorString() is not empty).
    std::optional<QString> fundName(const QString& code);

    QString errorString() const { return m_error; }

private:
    bool fail();

    Database& m_db;
    QString m_error;
};

inline const QString PurchaseRecordGone = QStringLiteral("选中的购买记录已不存在，没有保存。");
