#include "MemoryFigures.h"

#include "Database.h"

#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

namespace {

constexpr double NoReturn = std::numeric_limits<double>::quiet_NaN();

} // namespace

bool MemoryFigures::loadFunds()
{
    m_funds = {};
    // The as-of table holds the funds with an inception date, ordered by code.
    return m_db.forEachRow(
        QStringLiteral("select code, name, leibie, chengli from qujianjijin where chengli is not null order by code"),
        {}, [this](const RowView& row) {
            m_funds.codes.push_back(QString::fromUtf8(row.text(0)));
            m_funds.codeBytes.push_back(row.text(0).toByteArray());
            m_funds.names.push_back(QString::fromUtf8(row.text(1)));
            m_funds.leibie.push_back(int(row.toDouble(2)));
            m_funds.inception.push_back(row.text(3).toByteArray());
        });
}

std::optional<std::vector<double>> MemoryFigures::rangeReturns(const DateRange& range)
{
    std::vector<double> returns(m_funds.codes.size(), NoReturn);
    // Both lists come in the order of their codes: one pass over each pairs them.
    size_t next = 0;
    const std::vector<QByteArray>& codes = m_funds.codeBytes;
    const bool read = m_db.forEachRow(
        QStringLiteral("select r.code, r.rate from qujianb r where r.qujian=(select id from qujiangengxin "
                       "where sd=? and ed=?) order by r.code"),
        {range.start.toString(Qt::ISODate), range.end.toString(Qt::ISODate)}, [&](const RowView& row) {
            const QByteArrayView listed = row.text(0);
            while (next < codes.size() && QByteArrayView(codes[next]) < listed)
                ++next;
            if (next < codes.size() && QByteArrayView(codes[next]) == listed && !row.isNull(1))
                returns[next] = row.toDouble(1);
        });
    if (!read) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    return returns;
}

std::optional<bool> MemoryFigures::hasRates(const QDate& day)
{
    // As AsOfTable::hasRates over the table its fill would build: a rate that is null counts as 0 there. The
    // ranges' starts are ?1 to ?8, the day ?9.
    QString starts;
    QVariantList parameters;
    for (const DateRange& range : asOfRanges(day)) {
        starts +=
            QStringLiteral("%1?%2").arg(starts.isEmpty() ? QString() : QStringLiteral(",")).arg(parameters.size() + 1);
        parameters.append(range.start.toString(Qt::ISODate));
    }
    parameters.append(day.toString(Qt::ISODate));
    const auto found =
        m_db.query(QStringLiteral("select exists (select 1 from qujianb r join qujianjijin f on f.code=r.code "
                                  "where r.qujian in (select id from qujiangengxin where ed=?9 and sd in (%1)) "
                                  "and r.rate<>0 and f.chengli is not null and f.chengli<=?9)")
                       .arg(starts),
                   parameters);
    if (!found) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    return found->value(0, 0).toLongLong() != 0;
}

MemoryReturns MemoryFigures::returnsOf(const MemoryDate& date, const std::vector<double>& all) const
{
    std::vector<int> categoryOf;
    categoryOf.reserve(date.funds.size());
    std::vector<int> leibieOfCategory;
    std::vector<std::vector<double>> sorted;
    for (size_t i = 0; i < date.funds.size(); ++i) {
        const double value = all[size_t(date.funds[i])];
        const auto known = std::find(leibieOfCategory.begin(), leibieOfCategory.end(), date.leibie[i]);
        const int category = int(known - leibieOfCategory.begin());
        if (known == leibieOfCategory.end()) {
            leibieOfCategory.push_back(date.leibie[i]);
            sorted.emplace_back();
        }
        categoryOf.push_back(category);
        if (!std::isnan(value))
            sorted[size_t(category)].push_back(value);
    }
    // As Backtest measures a category: its median and the mean summed in ascending order.
    std::vector<double> medians;
    std::vector<double> means;
    for (std::vector<double>& values : sorted) {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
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

bool MemoryFigures::load(const BacktestPlan& plan, const std::array<bool, 8>& columns)
{
    m_error.clear();
    m_dates.clear();
    if (!loadFunds()) {
        m_error = m_db.errorString();
        return false;
    }
    using Returns = std::shared_ptr<const std::vector<double>>;
    const auto read = [&](const DateRange& range) -> Returns {
        std::optional<std::vector<double>> returns = rangeReturns(range);
        return returns ? std::make_shared<const std::vector<double>>(std::move(*returns)) : nullptr;
    };
    // The measured ranges of a series often repeat (a quarter's holding period is the spacing too).
    QHash<DateRange, Returns> measured;
    const auto returnsOver = [&](const DateRange& range) -> Returns {
        const auto found = measured.constFind(range);
        return found != measured.constEnd() ? *found : measured.insert(range, read(range)).value();
    };
    // The connection belongs to this thread, so the queries run here one after another, while another
    // core turns each date's returns into its arrays as soon as they are read.
    m_dates.resize(size_t(plan.dates.size()));
    QList<QFuture<void>> building;
    const auto finished = [&](bool complete) {
        for (QFuture<void>& date : building)
            date.waitForFinished();
        if (!complete)
            m_dates.clear();
        return complete;
    };
    for (qsizetype d = 0; d < plan.dates.size(); ++d) {
        std::array<Returns, 8> rates;
        const QList<DateRange> asOf = asOfRanges(plan.dates.at(d));
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] && !(rates[c] = read(asOf.at(qsizetype(c)))))
                return finished(false);
        }
        const std::optional<bool> hasRates = this->hasRates(plan.dates.at(d));
        const Returns held = hasRates ? returnsOver(plan.holds.at(d)) : nullptr;
        if (!held)
            return finished(false);
        Returns next;
        if (plan.toNext.at(d) && !(next = returnsOver(*plan.toNext.at(d))))
            return finished(false);
        MemoryDate& date = m_dates[size_t(d)];
        date.day = plan.dates.at(d);
        date.hold = plan.holds.at(d);
        date.toNext = plan.toNext.at(d);
        date.hasRates = *hasRates;
        building.append(QtConcurrent::run([this, &date, rates, held, next] { fill(date, rates, *held, next.get()); }));
    }
    return finished(true);
}

void MemoryFigures::fill(MemoryDate& date, const std::array<std::shared_ptr<const std::vector<double>>, 8>& rates,
                         const std::vector<double>& held, const std::vector<double>* next) const
{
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
            date.rates[c].push_back(std::isnan(value) ? 0.0 : value);
        }
    }
    date.held = returnsOf(date, held);
    if (next)
        date.toNextReturns = returnsOf(date, *next);
}
