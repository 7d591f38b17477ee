#include "Holdings.h"

#include "LedgerReader.h"
#include "ProfitCalculator.h"
#include "Xirr.h"

#include <QHash>

namespace {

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

} // namespace

HoldingsView valueHoldings(const LedgerRecords& records, const QDate& today)
{
    HoldingsView view;
    view.dataDate = records.dataDate;
    view.purchases.reserve(records.purchases.size());
    for (const PurchaseEntry& purchase : records.purchases) {
        Holding holding;
        holding.purchaseId = purchase.id;
        holding.purchaseDate = purchase.date;
        holding.code = purchase.code;
        holding.name = purchase.name;
        holding.amount = purchase.amount;
        if (purchase.recordedValue)
            holding.shares = sharesBought(purchase.amount, purchase.subscriptionFee, *purchase.recordedValue);
        if (purchase.date.isValid())
            holding.daysHeld = purchase.date.daysTo(today);
        const auto fund = records.summary.constFind(purchase.code);
        if (fund != records.summary.constEnd()) {
            holding.unitValue = fund->unitValue;
            holding.oneYearRank = fund->oneYearRank;
            holding.threeMonthRank = fund->threeMonthRank;
        }
        if (holding.shares && holding.unitValue) {
            holding.marketValue = redemptionValue(*holding.shares, *holding.unitValue, purchase.redemptionFee);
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

std::optional<HoldingsView> Holdings::compute(const QDate& today)
{
    LedgerReader reader(m_db);
    const auto records = reader.read();
    if (!records) {
        m_error = reader.errorString();
        return std::nullopt;
    }
    return valueHoldings(*records, today);
}
