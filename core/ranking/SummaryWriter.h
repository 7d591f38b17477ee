#pragma once

#include "FundSummaryRow.h"

#include <QDateTime>

#include <functional>

class Database;

// Writes what a download run read into the fund summary in one short write transaction: the old rows
// go, the new ones are inserted with one prepared statement, the run is stamped in banben, and all of
// it is committed together. Nothing in here waits for the user, so the write lock is held only for
// the writing itself.
class SummaryWriter
{
public:
    enum class Result { Written, Stopped, Failed };

    // keepGoing is asked every few hundred rows with the rows written so far and the rows to write;
    // false stops the writing.
    explicit SummaryWriter(Database& db, std::function<bool(int done, int total)> keepGoing = {});

    // The open-end part must be present. When the closed-end part is missing its previous rows stay,
    // and only they. On Stopped and Failed everything is rolled back; errorString() says why it failed.
    Result write(const SummaryRows& rows, const QDateTime& stamp);
    QString errorString() const { return m_error; }

private:
    Result fail();

    Database& m_db;
    std::function<bool(int, int)> m_keepGoing;
    QString m_error;
};
