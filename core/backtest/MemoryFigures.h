#pragma once

#include "Backtest.h"
#include "DateRange.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class Database;
class Settings;

// A fund code's UTF-8 bytes held so that two codes of up to eight bytes (every fund code) compare as two
// numbers, in the order SQLite sorts text: pairing a range's rows with the funds compares codes once or
// twice a row, hundreds of thousands of times a read.
struct CodeKey {
    // The first eight bytes, big-endian, padded with zero bytes (which a code never holds).
    quint64 leading = 0;
    // The bytes after the eighth.
    QByteArray rest;

    static CodeKey of(QByteArrayView code);
    bool operator<(const CodeKey& other) const
    {
        return leading != other.leading ? leading < other.leading : !other.rest.isEmpty() && rest < other.rest;
    }
    bool operator==(const CodeKey& other) const { return leading == other.leading && rest == other.rest; }
};

// The funds the stored ranges list, in the order of their codes: the order of the as-of table's rows.
struct MemoryFunds {
    std::vector<QString> codes;
    // The codes, in the order SQLite sorts them.
    std::vector<CodeKey> codeKeys;
    std::vector<QString> names;
    // As the summary's leibie; 0 for none.
    std::vector<int> leibie;
    // yyyy-MM-dd as stored, compared as text as the as-of table's fill compares it.
    std::vector<QByteArray> inception;
};

// One range's returns over the funds of one date, each with the figures of its category that a pick is
// measured against, side by side so that measuring a pick reads one place.
struct MemoryReturns {
    struct Fund {
        // In percent; NaN where the service has none.
        double value;
        double categoryMedian;
        double categoryMean;
    };
    // Per fund of the date.
    std::vector<Fund> funds;
};

// One date of a plan in memory: what the as-of table would hold and what the measured ranges returned.
struct MemoryDate {
    QDate day;
    DateRange hold;
    std::optional<DateRange> toNext;
    // The funds that had started on the day, as places in MemoryFunds, in the as-of table's order.
    std::vector<int> funds;
    // Per fund of the date.
    std::vector<int> leibie;
    // Per column of asOfColumns(), per fund of the date, as the as-of table holds it (0 for none); empty
    // for a column that was not read.
    std::array<std::vector<double>, 8> rates;
    // Whether any fund had any rate that day (AsOfTable::hasRates).
    bool hasRates = false;
    MemoryReturns held;
    std::optional<MemoryReturns> toNextReturns;
};

// Opens another connection to the database `db` is open on into `reader`; false when it could not.
using ReaderOpener = std::function<bool(Database& reader)>;

// Opens readers on the program's database as openProgramDatabase opens it.
ReaderOpener programDatabaseReaders(const Settings& settings);

// Reads the stored figures of every date of a plan once, so that many settings of a screen can be run
// over them without a query per setting and date.
class MemoryFigures
{
public:
    // With `openReader`, a second connection reads on another core beside `db`: the reading is most of
    // a comparison's time. Without it, or when it does not open, `db` reads everything.
    explicit MemoryFigures(Database& db, ReaderOpener openReader = {}) : m_db(db), m_openReader(std::move(openReader))
    {}

    // Reads the dates' as-of rates of the columns asked for (per column of asOfColumns()), the returns over
    // their holding periods and spacings, and the funds. Every range of the plan must be stored. Returns
    // false and sets errorString() when a query failed.
    bool load(const BacktestPlan& plan, const std::array<bool, 8>& columns);

    const MemoryFunds& funds() const { return m_funds; }
    const std::vector<MemoryDate>& dates() const { return m_dates; }
    QString errorString() const { return m_error; }

private:
    struct Reads;

    bool loadFunds();
    // Runs the reads on `db` and on a second connection when one opens, each taking the next read not
    // yet taken. False (errorString() set) when a query failed.
    bool readAll(Reads& reads);
    MemoryReturns returnsOf(const MemoryDate& date, const std::vector<double>& all) const;
    // The date's funds, rates (per column, null where not read) and returns, from the ranges' returns per
    // fund of MemoryFunds.
    void fill(MemoryDate& date, const std::array<const std::vector<double>*, 8>& rates, const std::vector<double>& held,
              const std::vector<double>* next) const;

    Database& m_db;
    ReaderOpener m_openReader;
    MemoryFunds m_funds;
    std::vector<MemoryDate> m_dates;
    QString m_error;
};
