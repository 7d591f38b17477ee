#pragma once

#include "DateRange.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Database;

// One fund of a range as the service lists it: the category of the first type list that names it (as
// the summary's leibie), its inception date (invalid when the service gives none) and its return in
// percent over the range (nullopt when it has no value for the range).
struct RangeFund {
    QString code;
    QString name;
    int leibie = 2;
    QDate inception;
    std::optional<double> rate;
};

// The stored returns of the funds over date ranges (qujiangengxin, qujianb, qujianjijin). A range is
// stored whole, with every list the service has, or not at all.
class RangeStore
{
public:
    explicit RangeStore(Database& db) : m_db(db) {}

    // The ranges of `wanted` that must be fetched: those not stored, and those stored before the
    // summary's download `summaryStamp` whose end was not yet past when they were fetched (their last
    // days had no values then). In the order of `wanted`, each once. nullopt when the query failed.
    std::optional<QList<DateRange>> missing(const QList<DateRange>& wanted, const QDateTime& summaryStamp);

    // Replaces the range's returns with these, and the funds' names, categories and inception dates, in
    // one transaction. Returns false, stores nothing and sets errorString() when that failed.
    bool store(const DateRange& range, const QList<RangeFund>& funds, const QDateTime& fetchedAt);

    QString errorString() const { return m_error; }

private:
    bool fail();

    Database& m_db;
    QString m_error;
};
