#pragma once

#include "SqlStatement.h"

#include <QDate>
#include <QString>

#include <optional>

class Database;

// The fund summary as it stood on a past day, built from the stored ranges into the connection's
// temporary table of the summary's shape (ScreenedTable::AsOf), so that the screens run over it as
// they run over the summary. It holds the open-end funds that had started on the day and nothing else;
// a rate the ranges do not have is 0, as in the summary, and there are no star ratings, risk or Sharpe
// figures.
class AsOfTable
{
public:
    explicit AsOfTable(Database& db) : m_db(db) {}

    // Fills the table for `day`, whose ranges (asOfRanges) must be stored. Returns the number of funds,
    // nullopt when a statement failed.
    std::optional<int> build(const QDate& day);
    // Whether any fund of the built table has a rate: none has on a day before the service's data.
    // nullopt when the query failed.
    std::optional<bool> hasRates();
    QString errorString() const { return m_error; }

    // The statement that fills the emptied table for the day.
    static SqlStatement fillStatement(const QDate& day);

private:
    Database& m_db;
    QString m_error;
};
