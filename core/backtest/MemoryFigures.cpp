/*
 * Loads everything a backtest plan needs from the database into memory in one go: the funds with
 * an inception date, each distinct range's returns per fund, and whether each date had any rates.
 * Reads collects the distinct ranges and numbers the reads. readAll lets one or two connections
 * take reads through a shared atomic counter. load then fills each MemoryDate in parallel through
 * fill and returnsOf, giving each date its started funds, its as-of rates and its returns with
 * their category medians and means. The funds and each range's rows are both ordered by code, so a
 * single merge pass pairs them.
 */
#include "MemoryFigures.h"

#include "Database.h"
#include "ProgramDatabase.h"
#include "Settings.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Marks a missing return. fill turns it into 0 for the rates, while returnsOf leaves it out of the
// category figures.
constexpr double NoReturn = std::numeric_limits<double>::quiet_NaN();

// The range's returns per fund of `codes` (in the order SQLite sorts them), NaN where none is stored.
bool readReturns(Database& db, const std::vector<CodeKey>& codes, const DateRange& range, std::vector<double>& returns)
{
    // Every slot starts as NaN, so a fund that is missing from the rows or has a null rate reads
    // as having no return.
    returns.assign(codes.size(), NoReturn);
    // Both lists come in the order of their codes: one pass over each pairs them.
    size_t next = 0;
    return db.forEachRow(
        QStringLiteral("select r.code, r.rate from qujianb r where r.qujian=(select id from qujiangengxin "
                       "where sd=? and ed=?) order by r.code"),
        {range.start.toString(Qt::ISODate), range.end.toString(Qt::ISODate)}, [&](const RowView& row) {
            const CodeKey listed = CodeKey::of(row.text(0));
            // A merge step in which `next` only moves forward. A listed code that matches no fund
            // is skipped, and the funds passed over keep NaN. This needs both sides sorted the
            // same way, which is the order CodeKey's comparison follows.
            while (next < codes.size() && codes[next] < listed)
                ++next;
            if (next < codes.size() && codes[next] == listed && !row.isNull(1))
                returns[next] = row.toDouble(1);
        });
}

// Whether any fund had any rate on the day, as AsOfTable::hasRates over the table its fill would build: a
// rate that is null counts as 0 there.
bool readHasRates(Database& db, const QDate& day, bool& hasRates)
{
    // The ranges' starts are ?1 to ?8, the day ?9.
    QString starts;
    QVariantList parameters;
    // Builds "?1,?2,…,?8" from the eight as-of ranges. ?9, the day, serves both as the ranges' end
    // and as the bound on inception.
    for (const DateRange& range : asOfRanges(day)) {
        starts +=
            QStringLiteral("%1?%2").arg(starts.isEmpty() ? QString() : QStringLiteral(",")).arg(parameters.size() + 1);
        parameters.append(range.start.toString(Qt::ISODate));
    }
    parameters.append(day.toString(Qt::ISODate));
    const auto found =
        db.query(QStringLiteral("select exists (select 1 from qujianb r join qujianjijin f on f.code=r.code "
                                "where r.qujian in (select id from qujiangengxin where ed=?9 and sd in (%1)) "
                                "and r.rate<>0 and f.chengli is not null and f.chengli<=?9)")
                     .arg(starts),
                 parameters);
    if (found)
        hasRates = found->value(0, 0).toLongLong() != 0;
    return found.has_value();
}

} // namespace

// Every query a plan needs, each once: the measured ranges of a series often repeat (a quarter's holding
// period is the spacing too), and whether each date had any rates.
struct MemoryFigures::Reads {
    // Per date, the places in `ranges` of its rates (per column, none where not read) and returns.
    struct Date {
        QDate day;
        std::array<std::optional<size_t>, 8> rates;
        size_t held = 0;
        std::optional<size_t> next;
    };

    Reads(const BacktestPlan& plan, const std::array<bool, 8>& columns)
    {
        // placeOf removes repeats: a range already seen gets its existing place back, so each
        // range is queried only once.
        QHash<DateRange, size_t> places;
        const auto placeOf = [&](const DateRange& range) {
            const auto found = places.constFind(range);
            if (found != places.constEnd())
                return *found;
            ranges.push_back(range);
            return places.insert(range, ranges.size() - 1).value();
        };
        for (qsizetype d = 0; d < plan.dates.size(); ++d) {
            Date& date = dates.emplace_back();
            date.day = plan.dates.at(d);
            const QList<DateRange> asOf = asOfRanges(plan.dates.at(d));
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c])
                    date.rates[c] = placeOf(asOf.at(qsizetype(c)));
            }
            date.held = placeOf(plan.holds.at(d));
            if (plan.toNext.at(d))
                date.next = placeOf(*plan.toNext.at(d));
        }
        // One slot per range and per date is made before the readers start, so the threads only
        // write into elements that already exist.
        returns.resize(ranges.size());
        hasRates.resize(dates.size());
    }

    // The reads are numbered: first the ranges, then the dates' rates checks.
    size_t count() const { return ranges.size() + dates.size(); }

    std::vector<DateRange> ranges;
    std::vector<Date> dates;
    std::vector<std::vector<double>> returns;
    // Per date; char rather than bool so that two threads may write neighbours.
    std::vector<char> hasRates;
    // taken hands out read numbers to both connections, and failed stops both once either one
    // fails.
    std::atomic<size_t> taken{0};
    std::atomic<bool> failed{false};
    QMutex errorLock;
    QString error;
};

CodeKey CodeKey::of(QByteArrayView code)
{
    CodeKey key;
    // Packs up to eight bytes big-endian, padded with zeros. "AB" becomes 0x4142000000000000, so
    // comparing the numbers as unsigned follows byte order.
    for (qsizetype i = 0; i < 8; ++i)
        key.leading = key.leading << 8 | (i < code.size() ? quint64(uchar(code[i])) : 0);
    if (code.size() > 8)
        key.rest = code.sliced(8).toByteArray();
    return key;
}

ReaderOpener programDatabaseReaders(const Settings& settings)
{
    return [settings](Database& reader) {
        QString error;
        return openProgramDatabase(reader, settings, &error);
    };
}

bool MemoryFigures::loadFunds()
{
    // Clears the funds from any earlier load before they are read again.
    m_funds = {};
    // The as-of table holds the funds with an inception date, ordered by code.
    return m_db.forEachRow(
        QStringLiteral("select code, name, leibie, chengli from qujianjijin where chengli is not null order by code"),
        {}, [this](const RowView& row) {
            m_funds.codes.push_back(QString::fromUtf8(row.text(0)));
            m_funds.codeKeys.push_back(CodeKey::of(row.text(0)));
            m_funds.names.push_back(QString::fromUtf8(row.text(1)));
            m_funds.leibie.push_back(int(row.toDouble(2)));
            m_funds.inception.push_back(row.text(3).toByteArray());
        });
}

MemoryReturns MemoryFigures::returnsOf(const MemoryDate& date, const std::vector<double>& all) const
{
    std::vector<int> categoryOf;
    categoryOf.reserve(date.funds.size());
    std::vector<int> leibieOfCategory;
    std::vector<std::vector<double>> sorted;
    for (size_t i = 0; i < date.funds.size(); ++i) {
        const double value = all[size_t(date.funds[i])];
        // Categories are numbered in the order they are first met, found by a linear search over
        // the leibie values seen so far.
        const auto known = std::find(leibieOfCategory.begin(), leibieOfCategory.end(), date.leibie[i]);
        const int category = int(known - leibieOfCategory.begin());
        if (known == leibieOfCategory.end()) {
            leibieOfCategory.push_back(date.leibie[i]);
            sorted.emplace_back();
        }
        categoryOf.push_back(category);
        // Funds with no return belong to a category but add nothing to its median or mean.
        if (!std::isnan(value))
            sorted[size_t(category)].push_back(value);
    }
    // As Backtest measures a category: its median and the mean summed in ascending order.
    std::vector<double> medians;
    std::vector<double> means;
    for (std::vector<double>& values : sorted) {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        // Sorted {1,3,4,8} has middle 2, so the median is (3+4)/2 = 3.5, while {1,3,4} gives 3. An
        // empty category gives NaN.
        medians.push_back(values.empty()           ? NoReturn
                          : values.size() % 2 == 1 ? values[middle]
                                                   : (values[middle - 1] + values[middle]) / 2.0);
        means.push_back(values.empty() ? NoReturn
                                       : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size()));
    }
    MemoryReturns made;
    made.funds.reserve(date.funds.size());
    for (size_t i = 0; i < date.funds.size(); ++i) {
        const size_t category = size_t(categoryOf[i]);
        made.funds.push_back({all[size_t(date.funds[i])], medians[category], means[category]});
    }
    return made;
}

bool MemoryFigures::readAll(Reads& reads)
{
    const auto readOn = [&](Database& db) {
        // Each post-increment claims one read. Numbers below ranges.size() are range returns, and
        // the rest, minus that size, index dates.
        for (size_t read = reads.taken++; read < reads.count() && !reads.failed; read = reads.taken++) {
            // For a range read this wraps around, but it is only used when read is at least
            // ranges.size().
            const size_t date = read - reads.ranges.size();
            bool hasRates = false;
            const bool done = read < reads.ranges.size()
                                  ? readReturns(db, m_funds.codeKeys, reads.ranges[read], reads.returns[read])
                                  : readHasRates(db, reads.dates[date].day, hasRates);
            if (!done) {
                // exchange returns the previous flag, so only the first failure's message is kept.
                const QMutexLocker locked(&reads.errorLock);
                if (!reads.failed.exchange(true))
                    reads.error = db.errorString();
            } else if (read >= reads.ranges.size()) {
                reads.hasRates[date] = hasRates ? 1 : 0;
            }
        }
    };
    QFuture<void> second;
    if (m_openReader) {
        // The second connection opens on a worker thread. If it fails to open, m_db takes all the
        // reads alone.
        second = QtConcurrent::run([&] {
            Database reader;
            if (m_openReader(reader))
                readOn(reader);
        });
    }
    readOn(m_db);
    // A default-constructed QFuture is already finished, so without an opener this returns at
    // once.
    second.waitForFinished();
    if (reads.failed)
        m_error = reads.error;
    return !reads.failed;
}

bool MemoryFigures::load(const BacktestPlan& plan, const std::array<bool, 8>& columns)
{
    m_error.clear();
    m_dates.clear();
    if (!loadFunds()) {
        m_error = m_db.errorString();
        return false;
    }
    m_dates.resize(size_t(plan.dates.size()));
    for (qsizetype d = 0; d < plan.dates.size(); ++d) {
        MemoryDate& date = m_dates[size_t(d)];
        date.day = plan.dates.at(d);
        date.hold = plan.holds.at(d);
        date.toNext = plan.toNext.at(d);
    }
    Reads reads(plan, columns);
    if (!readAll(reads)) {
        // Leaves no half-filled dates behind a failed load.
        m_dates.clear();
        return false;
    }
    std::vector<size_t> places(m_dates.size());
    std::iota(places.begin(), places.end(), 0);
    // Each date is filled on a pool thread, which writes only its own MemoryDate and only reads
    // the shared reads and funds.
    QtConcurrent::blockingMap(places, [&](size_t d) {
        const Reads::Date& read = reads.dates[d];
        std::array<const std::vector<double>*, 8> rates{};
        for (size_t c = 0; c < rates.size(); ++c) {
            if (read.rates[c])
                rates[c] = &reads.returns[*read.rates[c]];
        }
        m_dates[d].hasRates = reads.hasRates[d] != 0;
        fill(m_dates[d], rates, reads.returns[read.held], read.next ? &reads.returns[*read.next] : nullptr);
    });
    return true;
}

void MemoryFigures::fill(MemoryDate& date, const std::array<const std::vector<double>*, 8>& rates,
                         const std::vector<double>& held, const std::vector<double>* next) const
{
    // Inception dates are stored as yyyy-MM-dd, so comparing them as text orders them as dates.
    const QByteArray day = date.day.toString(Qt::ISODate).toLatin1();
    for (size_t f = 0; f < m_funds.codes.size(); ++f) {
        if (m_funds.inception[f] <= day) {
            date.funds.push_back(int(f));
            date.leibie.push_back(m_funds.leibie[f]);
        }
    }
    for (size_t c = 0; c < rates.size(); ++c) {
        if (!rates[c])
            continue;
        date.rates[c].reserve(date.funds.size());
        for (const int fund : date.funds) {
            const double value = (*rates[c])[size_t(fund)];
            // A NaN becomes 0, as the as-of table holds a rate that is missing.
            date.rates[c].push_back(std::isnan(value) ? 0.0 : value);
        }
    }
    date.held = returnsOf(date, held);
    // Returns to the next date exist only when the plan has a next range, and FollowScreen checks
    // for them before growing a portfolio.
    if (next)
        date.toNextReturns = returnsOf(date, *next);
}
