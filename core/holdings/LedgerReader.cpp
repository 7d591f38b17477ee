#include "LedgerReader.h"

#include "Database.h"
#include "PurchaseBook.h"
#include "Rule4433.h"
#include "StaleDataCheck.h"
#include "SummaryCache.h"
#include "ValueText.h"

#include <array>
#include <cmath>
#include <map>

namespace {

// What the fund summary says about one fund: its first row when it is listed more than once.
struct SummaryFund {
    qint64 rowid = 0;
    std::optional<double> unitValue;
    std::optional<Rule4433::Category> category;
};

// Where a fund of the summary stands in its category; nullopt when it has no figure for the period.
using RankByRowid = QHash<qint64, std::optional<CategoryRank>>;

constexpr std::array RankedPeriods{Rule4433::Period::OneYear, Rule4433::Period::ThreeMonths};

std::optional<double> positiveNumber(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number <= 0)
        return std::nullopt;
    return number;
}

} // namespace

bool LedgerReader::fail()
{
    m_error = m_db.errorString();
    return false;
}

std::optional<LedgerRecords> LedgerReader::read()
{
    LedgerRecords records;
    StaleDataCheck dataAge;
    if (!dataAge.read(m_db)) {
        m_error = dataAge.errorString();
        return std::nullopt;
    }
    if (!dataAge.dateText().isEmpty())
        records.dataDate = dataAge.date();
    if (!readPurchases(records) || !readSummary(records))
        return std::nullopt;
    return records;
}

bool LedgerReader::readPurchases(LedgerRecords& records)
{
    PurchaseBook book(m_db);
    const auto purchases = book.rows();
    if (!purchases) {
        m_error = book.errorString();
        return false;
    }
    records.purchases.reserve(purchases->rowCount());
    for (const QVariantList& row : purchases->rows) {
        PurchaseEntry purchase;
        purchase.id = row.at(0).toLongLong();
        purchase.date = parseRecordDateTime(row.at(1).toString()).date();
        purchase.code = row.at(2).toString();
        purchase.name = row.at(3).toString();
        purchase.amount = row.at(4).toDouble();
        purchase.subscriptionFee = row.at(5).toDouble();
        purchase.redemptionFee = row.at(6).toDouble();
        const double recorded = row.at(7).toDouble();
        if (recorded != 0 && std::isfinite(recorded))
            purchase.recordedValue = recorded;
        records.purchases.append(std::move(purchase));
    }
    return true;
}

bool LedgerReader::readSummary(LedgerRecords& records)
{
    // The ranks scan the summary once per category held and period.
    if (!holdSummaryInCache(m_db))
        return fail();
    // Every summary row of a purchased fund in one pass, the first row of a code winning.
    const auto listed = m_db.query(QStringLiteral("select rowid, code, unitvalue, fengbi, leibie FROM newguizongb "
                                                  "where code in (select code FROM goumaib) order by rowid"));
    if (!listed)
        return fail();
    QHash<QString, SummaryFund> summary;
    for (const QVariantList& row : listed->rows) {
        const QString code = row.at(1).toString();
        if (!summary.contains(code))
            summary.insert(
                code, {row.at(0).toLongLong(), positiveNumber(row.at(2)), Rule4433::categoryOf(row.at(3), row.at(4))});
    }

    // Ranks through the 4433 screening's own order, one ordered list per category held and period.
    std::map<std::pair<int, int>, RankByRowid> ranks;
    for (const SummaryFund& fund : std::as_const(summary)) {
        if (!fund.category)
            continue;
        for (const Rule4433::Period period : RankedPeriods) {
            const auto key = std::pair{int(*fund.category), int(period)};
            if (ranks.count(key))
                continue;
            const SqlStatement ranking = Rule4433::rankingStatement(period, *fund.category);
            const auto ordered = m_db.query(ranking.sql, ranking.parameters);
            if (!ordered)
                return fail();
            RankByRowid& places = ranks[key];
            const qint64 count = ordered->rowCount();
            for (qint64 i = 0; i < count; ++i) {
                const QVariantList& row = ordered->rows.at(i);
                if (!summary.contains(row.at(1).toString()))
                    continue;
                const QVariant rate = row.at(2);
                const bool hasFigure = !rate.isNull() && rate.toDouble() != 0;
                places.insert(row.at(0).toLongLong(),
                              hasFigure ? std::optional<CategoryRank>(CategoryRank{i + 1, count}) : std::nullopt);
            }
        }
    }
    const auto rankOf = [&ranks](const SummaryFund& fund, Rule4433::Period period) -> std::optional<CategoryRank> {
        if (!fund.category)
            return std::nullopt;
        const auto places = ranks.find({int(*fund.category), int(period)});
        return places == ranks.end() ? std::nullopt : places->second.value(fund.rowid);
    };
    for (auto fund = summary.cbegin(); fund != summary.cend(); ++fund)
        records.summary.insert(fund.key(), {fund->unitValue, rankOf(*fund, Rule4433::Period::OneYear),
                                            rankOf(*fund, Rule4433::Period::ThreeMonths)});
    return true;
}
