#pragma once

#include "NetValueHistory.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Database;

// The kinds of day notes kept in fenhongb (leixing).
enum class DayNoteKind { Payout = 1, Split = 2 };

// The net-value histories kept in the database (jingzhib, with the day each was fetched in
// jingzhigengxin, and the payouts and splits of its days in fenhongb), on the connection it is given.
class FundHistoryStore
{
public:
    explicit FundHistoryStore(Database& db) : m_db(db) {}

    // The stored history of the fund, oldest first; empty when none is stored. nullopt and errorString()
    // when the query failed.
    std::optional<NetValueHistory> load(const QString& code);
    // Whether the history must be fetched: none is stored, or it was fetched before the latest download
    // of the fund summary (banben.jijinshuju). nullopt and errorString() when a query failed.
    std::optional<bool> needsFetch(const QString& code);
    // Replaces the fund's whole history, its payouts and splits and its fetch time in one transaction. Returns false
    // and sets errorString() when it failed; the previous history is kept then.
    bool replace(const QString& code, const NetValueHistory& history, const QDateTime& fetchedAt);
    QString errorString() const { return m_error; }

private:
    // Puts the stored payouts and splits of the fund onto the days of its history.
    bool readDayNotes(const QString& code, NetValueHistory& history);
    bool fail();

    Database& m_db;
    QString m_error;
};
