/*
 * Builds LedgerRecords from the database by running one reader per table in a fixed order,
 * stopping at the first failure with its message in m_error. The purchases come from PurchaseBook,
 * with confirmed shares joined in by purchase id. The summary figures and ranks are read from
 * newguizongb through the Rule4433 ranking statements. The sales, payouts, reinvestment choices
 * and plans (with their skipped days) follow. The histories come last, because the codes they load
 * are collected from the purchases and plans already read.
 */
#include "LedgerReader.h"

#include "Database.h"
#include "FundHistoryStore.h"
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
    // Used as the key into the rank lists, which hold rowids rather than codes.
    qint64 rowid = 0;
    std::optional<double> unitValue;
    std::optional<Rule4433::Category> category;
};

// Where a fund of the summary stands in its category; nullopt when it has no figure for the period.
using RankByRowid = QHash<qint64, std::optional<CategoryRank>>;

// Ranks are computed for these two periods only.
constexpr std::array RankedPeriods{Rule4433::Period::OneYear, Rule4433::Period::ThreeMonths};

// Null, non-finite, zero or negative values give nullopt. Text that does not convert becomes 0 and
// is also refused, while 1.2345 stays 1.2345.
std::optional<double> positiveNumber(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number <= 0)
        return std::nullopt;
    return number;
}

// The day of a purchase record's date ("yyyy-MM-dd hh:mm:ss"). Read as a plain day first: parsing the whole
// moment consults the local time zone for every record, which cost more than the rest of the reading.
QDate purchaseDay(const QString& text)
{
    // A ten-character day, alone or followed by a space and a valid HH:mm:ss time, is read from
    // its first ten characters. Any other form, or a first part that is not an ISO day, falls back
    // to parseRecordDateTime.
    const QString trimmed = text.trimmed();
    const bool timeFollows = trimmed.size() > 10 && trimmed.at(10) == QLatin1Char(' ') &&
                             QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss")).isValid();
    if (trimmed.size() == 10 || timeFollows) {
        const QDate day = QDate::fromString(trimmed.left(10), Qt::ISODate);
        if (day.isValid())
            return day;
    }
    return parseRecordDateTime(text).date();
}

// Reads the records one table after the other, keeping the first failure's message.
class LedgerReader
{
public:
    explicit LedgerReader(Database& db) : m_db(db) {}

    std::optional<LedgerRecords> read();
    QString errorString() const { return m_error; }

private:
    bool readDataDate(LedgerRecords& records);
    bool readPurchases(LedgerRecords& records);
    bool readSummary(LedgerRecords& records);
    bool readSales(LedgerRecords& records);
    bool readRecordedPayouts(LedgerRecords& records);
    bool readReinvestmentChoices(LedgerRecords& records);
    bool readPlans(LedgerRecords& records);
    bool readHistories(LedgerRecords& records);
    bool fail();

    Database& m_db;
    QString m_error;
};

// Copies the database's message, for the readers whose failing call was a query on m_db.
bool LedgerReader::fail()
{
    m_error = m_db.errorString();
    return false;
}

std::optional<LedgerRecords> LedgerReader::read()
{
    LedgerRecords records;
    // The || chain stops at the first reader that fails. readHistories must stay after
    // readPurchases and readPlans, since heldFundCodes reads those lists.
    if (!readDataDate(records) || !readPurchases(records) || !readSummary(records) || !readSales(records) ||
        !readRecordedPayouts(records) || !readReinvestmentChoices(records) || !readPlans(records) ||
        !readHistories(records))
        return std::nullopt;
    return records;
}

bool LedgerReader::readDataDate(LedgerRecords& records)
{
    StaleDataCheck dataAge;
    if (!dataAge.read(m_db)) {
        m_error = dataAge.errorString();
        return false;
    }
    // With no date text, dataDate is left unset.
    if (!dataAge.dateText().isEmpty())
        records.dataDate = dataAge.date();
    return true;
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
        // Columns by position in PurchaseBook's rows: id, date, code, name, amount, the two fees,
        // then the recorded value.
        purchase.id = row.at(0).toLongLong();
        purchase.date = purchaseDay(row.at(1).toString());
        purchase.code = row.at(2).toString();
        purchase.name = row.at(3).toString();
        purchase.amount = row.at(4).toDouble();
        purchase.subscriptionFee = row.at(5).toDouble();
        purchase.redemptionFee = row.at(6).toDouble();
        const double recorded = row.at(7).toDouble();
        // A stored 0 or non-finite value leaves recordedValue unset.
        if (recorded != 0 && std::isfinite(recorded))
            purchase.recordedValue = recorded;
        records.purchases.append(std::move(purchase));
    }
    // Only rows that have shares are read. A later row for the same purchase id replaces the
    // earlier one in the hash.
    const auto confirmed = m_db.query(QStringLiteral("select goumai, fene from goumaifene where fene is not null"));
    if (!confirmed)
        return fail();
    QHash<qint64, double> confirmedShares;
    for (const QVariantList& row : confirmed->rows)
        confirmedShares.insert(row.at(0).toLongLong(), row.at(1).toDouble());
    // Purchases without a confirmed row keep recordedShares unset.
    for (PurchaseEntry& purchase : records.purchases) {
        const auto shares = confirmedShares.constFind(purchase.id);
        if (shares != confirmedShares.cend())
            purchase.recordedShares = *shares;
    }
    return true;
}

bool LedgerReader::readSummary(LedgerRecords& records)
{
    // The ranks scan the summary once per category held and period.
    if (!holdSummaryInCache(m_db))
        return fail();
    // Every summary row of a purchased fund in one pass, the first row of a code winning.
    const auto listed = m_db.query(
        QStringLiteral("select rowid, code, unitvalue, fengbi, leibie FROM newguizongb "
                       "where code in (select code FROM goumaib union select code FROM dingtoub) order by rowid"));
    // The query keeps only codes found in goumaib or dingtoub, ordered by rowid, so the check
    // below keeps each code's earliest row.
    if (!listed)
        return fail();
    QHash<QString, SummaryFund> summary;
    for (const QVariantList& row : listed->rows) {
        const QString code = row.at(1).toString();
        // Later rows of a code already seen are ignored.
        if (!summary.contains(code))
            summary.insert(
                code, {row.at(0).toLongLong(), positiveNumber(row.at(2)), Rule4433::categoryOf(row.at(3), row.at(4))});
    }

    // Ranks through the 4433 screening's own order, one ordered list per category held and period.
    std::map<std::pair<int, int>, RankByRowid> ranks;
    // One ranking query per category and period pair. For example, three held funds of one
    // category need two queries, not six.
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
            // The count covers the whole ranked list, including funds not held. A held fund in the
            // fifth row of 120 gets place 5 of 120.
            const qint64 count = ordered->rowCount();
            for (qint64 i = 0; i < count; ++i) {
                const QVariantList& row = ordered->rows.at(i);
                // Only held funds are stored, although every row still counts toward places and
                // the total.
                if (!summary.contains(row.at(1).toString()))
                    continue;
                const QVariant rate = row.at(2);
                // A null or zero rate gives no rank, even though the row keeps its place in the
                // order.
                const bool hasFigure = !rate.isNull() && rate.toDouble() != 0;
                places.insert(row.at(0).toLongLong(),
                              hasFigure ? std::optional<CategoryRank>(CategoryRank{i + 1, count}) : std::nullopt);
            }
        }
    }
    // Gives nullopt for a fund without a category. Calling value on a rowid missing from the list
    // also yields an empty optional.
    const auto rankOf = [&ranks](const SummaryFund& fund, Rule4433::Period period) -> std::optional<CategoryRank> {
        if (!fund.category)
            return std::nullopt;
        const auto places = ranks.find({int(*fund.category), int(period)});
        return places == ranks.end() ? std::nullopt : places->second.value(fund.rowid);
    };
    // Each held code gets its unit value, its two ranks and whether its category was known.
    for (auto fund = summary.cbegin(); fund != summary.cend(); ++fund)
        records.summary.insert(fund.key(), {fund->unitValue, rankOf(*fund, Rule4433::Period::OneYear),
                                            rankOf(*fund, Rule4433::Period::ThreeMonths), fund->category.has_value()});
    return true;
}

QDate dayOf(const QVariant& text)
{
    // Null or non-ISO text gives an invalid QDate.
    return QDate::fromString(text.toString(), Qt::ISODate);
}

// The frequency stored in dingtoub.zhouqi; nullopt for any other value.
std::optional<PlanFrequency> planFrequencyOf(const QVariant& stored)
{
    bool isNumber = false;
    const qlonglong number = stored.toLongLong(&isNumber);
    // Only whole numbers are accepted: a Double-typed value is refused even when it is 3.0. The
    // number must then equal one of the three PlanFrequency values.
    if (!isNumber || stored.typeId() == QMetaType::Double)
        return std::nullopt;
    for (const PlanFrequency frequency :
         {PlanFrequency::Weekly, PlanFrequency::EveryTwoWeeks, PlanFrequency::Monthly}) {
        if (number == qlonglong(frequency))
            return frequency;
    }
    return std::nullopt;
}

bool LedgerReader::readSales(LedgerRecords& records)
{
    // Sorted by date, with ties kept in id order.
    const auto sales =
        m_db.query(QStringLiteral("select id, code, riqi, fene, shuhuifei from maichub order by riqi, id"));
    if (!sales)
        return fail();
    for (const QVariantList& row : sales->rows) {
        SaleEntry sale;
        sale.id = row.at(0).toLongLong();
        sale.code = row.at(1).toString();
        sale.date = dayOf(row.at(2));
        // A null share count leaves shares unset.
        if (!row.at(3).isNull())
            sale.shares = row.at(3).toDouble();
        sale.redemptionFee = row.at(4).toDouble();
        records.sales.append(sale);
    }
    return true;
}

bool LedgerReader::readRecordedPayouts(LedgerRecords& records)
{
    const auto payouts =
        m_db.query(QStringLiteral("select id, code, riqi, jine, fene from fenhongjilu order by riqi, id"));
    if (!payouts)
        return fail();
    for (const QVariantList& row : payouts->rows) {
        RecordedPayout payout;
        payout.id = row.at(0).toLongLong();
        payout.code = row.at(1).toString();
        payout.date = dayOf(row.at(2));
        payout.amount = row.at(3).toDouble();
        if (!row.at(4).isNull())
            payout.shares = row.at(4).toDouble();
        records.recordedPayouts.append(payout);
    }
    return true;
}

bool LedgerReader::readReinvestmentChoices(LedgerRecords& records)
{
    const auto reinvested = m_db.query(QStringLiteral("select code from fenhongfangshi where zaitouzi=1"));
    if (!reinvested)
        return fail();
    for (const QVariantList& row : reinvested->rows)
        records.reinvested.insert(row.at(0).toString());
    return true;
}

bool LedgerReader::readPlans(LedgerRecords& records)
{
    const auto plans = m_db.query(QStringLiteral("select id, code, name, jine, zhouqi, ri, kaishi, jieshu, shengoufei, "
                                                 "shuhuifei from dingtoub order by id"));
    // Both queries run before the check, so a failure reports the database's latest message.
    const auto skipped = m_db.query(QStringLiteral("select jihua, riqi from dingtoutiaoguo"));
    if (!plans || !skipped)
        return fail();
    QHash<qint64, QSet<QDate>> skippedDays;
    for (const QVariantList& row : skipped->rows)
        skippedDays[row.at(0).toLongLong()].insert(dayOf(row.at(1)));
    for (const QVariantList& row : plans->rows) {
        PlanEntry plan;
        plan.id = row.at(0).toLongLong();
        plan.code = row.at(1).toString();
        plan.name = row.at(2).toString();
        plan.amount = row.at(3).toDouble();
        const std::optional<PlanFrequency> frequency = planFrequencyOf(row.at(4));
        // One unreadable frequency stops the whole read, not just this plan.
        if (!frequency) {
            // Read as some other frequency, the plan would buy on days the user never chose.
            m_error = QStringLiteral("定投计划 %1（%2 %3）的周期值“%4”不认识（1 每周、2 每两周、3 每月），"
                                     "不能按它计算持仓。")
                          .arg(plan.id)
                          .arg(plan.code, plan.name, row.at(4).isNull() ? QStringLiteral("空") : row.at(4).toString());
            return false;
        }
        plan.frequency = *frequency;
        // The day is taken as stored; planRefusal's range check is not repeated here.
        plan.day = row.at(5).toInt();
        plan.start = dayOf(row.at(6));
        plan.end = dayOf(row.at(7));
        plan.subscriptionFee = row.at(8).toDouble();
        plan.redemptionFee = row.at(9).toDouble();
        plan.skipped = skippedDays.value(plan.id);
        records.plans.append(plan);
    }
    return true;
}

bool LedgerReader::readHistories(LedgerRecords& records)
{
    const QSet<QString> codes = heldFundCodes(records);
    FundHistoryStore store(m_db);
    for (const QString& code : std::as_const(codes)) {
        auto history = store.load(code);
        if (!history) {
            m_error = store.errorString();
            return false;
        }
        // Empty histories are not stored, so a missing key means no stored history.
        if (!history->isEmpty())
            records.histories.insert(code, std::move(*history));
    }
    return true;
}

} // namespace

// *error is written only on failure, so the pointer must be valid whenever a read can fail.
std::optional<LedgerRecords> readLedgerRecords(Database& db, QString* error)
{
    LedgerReader reader(db);
    auto records = reader.read();
    if (!records)
        *error = reader.errorString();
    return records;
}

// Sales are not consulted, so a fund whose shares were all sold is still listed. Duplicate codes
// collapse in the set.
QSet<QString> heldFundCodes(const LedgerRecords& records)
{
    QSet<QString> codes;
    for (const PurchaseEntry& purchase : records.purchases)
        codes.insert(purchase.code);
    for (const PlanEntry& plan : records.plans)
        codes.insert(plan.code);
    return codes;
}
