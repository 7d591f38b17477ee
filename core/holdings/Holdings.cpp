#include "Holdings.h"

#include "ProfitCalculator.h"
#include "PurchaseBook.h"
#include "Rule4433.h"
#include "StaleDataCheck.h"
#include "SummaryCache.h"
#include "ValueText.h"
#include "Xirr.h"

#include <QHash>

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

std::optional<double> percentOf(double part, double whole)
{
    if (whole == 0)
        return std::nullopt;
    return part / whole * 100;
}

// The XIRR of buying each holding on its purchase date and selling everything today. A purchase dated after
// today has no rate.
std::optional<double> yearlyRate(const QList<const Holding*>& holdings, const QDate& today)
{
    QList<CashFlow> flows;
    double worth = 0;
    for (const Holding* holding : holdings) {
        if (!holding->purchaseDate.isValid() || holding->purchaseDate > today)
            return std::nullopt;
        flows.append({holding->purchaseDate, -holding->amount});
        worth += *holding->marketValue;
    }
    flows.append({today, worth});
    return xirr(flows);
}

HoldingsSum sumOf(const QList<const Holding*>& holdings, const QDate& today)
{
    HoldingsSum sum;
    sum.purchaseCount = int(holdings.size());
    for (const Holding* holding : holdings) {
        sum.invested += holding->amount;
        sum.marketValue += *holding->marketValue;
    }
    sum.profit = sum.marketValue - sum.invested;
    sum.profitPercent = percentOf(sum.profit, sum.invested);
    sum.yearlyRate = yearlyRate(holdings, today);
    return sum;
}

QVariant optionalNumber(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalPercent(const std::optional<double>& fraction)
{
    return fraction ? QVariant(*fraction * 100) : QVariant();
}

QVariant rankText(const std::optional<CategoryRank>& rank)
{
    return rank ? QVariant(QStringLiteral("%1/%2").arg(rank->place).arg(rank->count)) : QVariant();
}

QVariant dateText(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

} // namespace

bool Holdings::fail()
{
    m_error = m_db.errorString();
    return false;
}

std::optional<HoldingsView> Holdings::compute(const QDate& today)
{
    // The ranks scan the summary once per category held and period.
    if (!holdSummaryInCache(m_db)) {
        fail();
        return std::nullopt;
    }
    HoldingsView view;
    StaleDataCheck dataAge;
    if (!dataAge.read(m_db)) {
        m_error = dataAge.errorString();
        return std::nullopt;
    }
    if (!dataAge.dateText().isEmpty())
        view.dataDate = dataAge.date();

    PurchaseBook book(m_db);
    const auto purchases = book.rows();
    if (!purchases) {
        m_error = book.errorString();
        return std::nullopt;
    }

    // Every summary row of a purchased fund in one pass, the first row of a code winning.
    const auto listed = m_db.query(QStringLiteral("select rowid, code, unitvalue, fengbi, leibie FROM newguizongb "
                                                  "where code in (select code FROM goumaib) order by rowid"));
    if (!listed) {
        fail();
        return std::nullopt;
    }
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
            if (!ordered) {
                fail();
                return std::nullopt;
            }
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

    view.purchases.reserve(purchases->rowCount());
    for (const QVariantList& row : purchases->rows) {
        Holding holding;
        holding.purchaseId = row.at(0).toLongLong();
        holding.purchaseDate = parseRecordDateTime(row.at(1).toString()).date();
        holding.code = row.at(2).toString();
        holding.name = row.at(3).toString();
        holding.amount = row.at(4).toDouble();
        const double subscriptionFee = row.at(5).toDouble();
        const double redemptionFee = row.at(6).toDouble();
        const double buyValue = row.at(7).toDouble();
        if (buyValue != 0 && std::isfinite(buyValue))
            holding.shares = sharesBought(holding.amount, subscriptionFee, buyValue);
        if (holding.purchaseDate.isValid())
            holding.daysHeld = holding.purchaseDate.daysTo(today);
        const auto fund = summary.constFind(holding.code);
        if (fund != summary.constEnd()) {
            holding.unitValue = fund->unitValue;
            holding.oneYearRank = rankOf(*fund, Rule4433::Period::OneYear);
            holding.threeMonthRank = rankOf(*fund, Rule4433::Period::ThreeMonths);
        }
        if (holding.shares && holding.unitValue) {
            holding.marketValue = redemptionValue(*holding.shares, *holding.unitValue, redemptionFee);
            holding.profit = *holding.marketValue - holding.amount;
            holding.profitPercent = percentOf(*holding.profit, holding.amount);
            holding.yearlyRate = yearlyRate({&holding}, today);
        }
        view.purchases.append(std::move(holding));
    }

    QList<const Holding*> valued;
    QList<QString> fundOrder;
    QHash<QString, QList<const Holding*>> byFund;
    for (const Holding& holding : std::as_const(view.purchases)) {
        if (!holding.isValued())
            continue;
        valued.append(&holding);
        if (!byFund.contains(holding.code))
            fundOrder.append(holding.code);
        byFund[holding.code].append(&holding);
    }
    for (const QString& code : fundOrder) {
        const QList<const Holding*>& ofFund = byFund[code];
        if (ofFund.size() < 2)
            continue;
        HoldingsSum sum = sumOf(ofFund, today);
        sum.code = code;
        sum.name = ofFund.first()->name;
        sum.shares = 0;
        for (const Holding* holding : ofFund)
            *sum.shares += *holding->shares;
        sum.unitValue = ofFund.first()->unitValue;
        view.funds.append(sum);
    }
    view.total = sumOf(valued, today);
    return view;
}

QueryResult holdingsTable(const HoldingsView& view)
{
    QueryResult table;
    table.columns = {QStringLiteral("基金代码"),   QStringLiteral("基金名称"),  QStringLiteral("购买日期"),
                     QStringLiteral("购买总金额"), QStringLiteral("份额"),      HoldingsUnitValueColumn,
                     QStringLiteral("净值日期"),   QStringLiteral("市值"),      QStringLiteral("收益"),
                     QStringLiteral("收益率(%)"),  QStringLiteral("持有天数"),  QStringLiteral("年化收益率(%)"),
                     QStringLiteral("一年排名"),   QStringLiteral("三个月排名")};
    for (const Holding& holding : view.purchases) {
        const QVariant valuedDate = holding.unitValue ? dateText(view.dataDate) : QVariant();
        table.rows.append(
            {holding.code, holding.name, dateText(holding.purchaseDate), holding.amount, optionalNumber(holding.shares),
             optionalNumber(holding.unitValue), valuedDate, optionalNumber(holding.marketValue),
             optionalNumber(holding.profit), optionalNumber(holding.profitPercent), qlonglong(holding.daysHeld),
             optionalPercent(holding.yearlyRate), rankText(holding.oneYearRank), rankText(holding.threeMonthRank)});
    }
    const auto sumRow = [](const HoldingsSum& sum, const QVariant& code, const QString& caption) {
        return QVariantList{code,
                            sum.name,
                            QStringLiteral("%1（%2笔）").arg(caption).arg(sum.purchaseCount),
                            sum.invested,
                            optionalNumber(sum.shares),
                            optionalNumber(sum.unitValue),
                            QVariant(),
                            sum.marketValue,
                            sum.profit,
                            optionalNumber(sum.profitPercent),
                            QVariant(),
                            optionalPercent(sum.yearlyRate),
                            QVariant(),
                            QVariant()};
    };
    for (const HoldingsSum& fund : view.funds)
        table.rows.append(sumRow(fund, fund.code, QStringLiteral("小计")));
    table.rows.append(sumRow(view.total, QVariant(), QStringLiteral("合计")));
    return table;
}
