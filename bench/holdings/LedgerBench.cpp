// The holdings ledger of 2,000 purchases, 200 sales and 50 regular-investment plans over 30 funds with
// ten-year histories (payouts in cash and reinvested, splits), against the same arithmetic written plainly
// over the same rows read through the C API with prepared statements: the purchases, sales, plans, skipped
// plan days and reinvestment choices, each held fund's history and its payouts and splits, the summary's
// row of each fund and the ordered category lists of the ranks; then shares bought at the trading day's
// unit value, the plans' purchases, payouts, splits and sales first in first out replayed per fund, the
// market values and every lot's and sum's XIRR. Both get a connection opened untimed. The peak resident
// memory of the process is reported as a counter (kilobytes).

#include "Holdings.h"
#include "LedgerBenchFixture.h"
#include "LedgerReader.h"
#include "ProfitCalculator.h"

namespace {

void ledgerView(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Database db = benchDatabase().open();
        state.ResumeTiming();
        QString error;
        const auto records = readLedgerRecords(db, &error);
        const HoldingsView view = records ? valueHoldings(*records, Today) : HoldingsView();
        if (view.purchases.size() < PurchaseCount)
            state.SkipWithError("the ledger was not valued");
        benchmark::DoNotOptimize(view);
    }
    reportPeakMemory(state);
}
BENCHMARK(ledgerView)->Unit(benchmark::kMillisecond);

// ---- the same arithmetic, written plainly over raw statements ----

double rawLedger(sqlite3* db)
{
    qint64 dataDay = 0;
    std::map<QString, RawFund> funds = readRawFunds(db, &dataDay);

    // Each fund in time order: payouts and splits, purchases, sales.
    double total = 0;
    QList<CashFlow> allFlows;
    double allWorth = 0;
    for (auto& [code, fund] : funds) {
        std::stable_sort(fund.lots.begin(), fund.lots.end(),
                         [](const RawLot& a, const RawLot& b) { return a.day < b.day; });
        size_t nextLot = 0;
        size_t nextSale = 0;
        auto nextNote = fund.notes.begin();
        const qint64 firstDay = fund.lots.empty() ? 0 : fund.lots.front().day;
        while (nextNote != fund.notes.end() && nextNote->first <= firstDay)
            ++nextNote;
        for (;;) {
            const qint64 noteDay = nextNote == fund.notes.end() ? LLONG_MAX : nextNote->first;
            const qint64 lotDay = nextLot == fund.lots.size() ? LLONG_MAX : fund.lots[nextLot].day;
            qint64 saleDay = LLONG_MAX;
            if (nextSale < fund.sales.size()) {
                const size_t at = firstOnOrAfter(fund, fund.sales[nextSale].first);
                saleDay = at < fund.days.size() ? fund.days[at] : LLONG_MAX - 1;
            }
            const qint64 next = std::min({noteDay, lotDay, saleDay});
            if (next == LLONG_MAX)
                break;
            if (noteDay == next) {
                const double value = fund.values[firstOnOrAfter(fund, noteDay)];
                for (size_t i = 0; i < nextLot; ++i) {
                    RawLot& lot = fund.lots[i];
                    const double cash = lot.shares * nextNote->second.first;
                    if (fund.reinvested) {
                        lot.shares += cash / value;
                    } else if (cash > 0) {
                        lot.cash += cash;
                        lot.flows.append({QDate::fromJulianDay(noteDay), cash});
                    }
                    if (nextNote->second.second > 0)
                        lot.shares *= nextNote->second.second;
                }
                ++nextNote;
            } else if (lotDay == next) {
                ++nextLot;
            } else {
                const auto& [shares, fee] = fund.sales[nextSale].second;
                ++nextSale;
                const size_t at = firstOnOrAfter(fund, next);
                double held = 0;
                for (size_t i = 0; i < nextLot; ++i)
                    held += fund.lots[i].shares;
                if (at == fund.days.size() || nextLot == 0 || shares > held)
                    continue;
                double remaining = shares > 0 ? shares : held;
                for (size_t i = 0; i < nextLot && remaining > 0; ++i) {
                    RawLot& lot = fund.lots[i];
                    const double taken = std::min(lot.shares, remaining);
                    if (taken <= 0)
                        continue;
                    const double cost = lot.cost * taken / lot.shares;
                    const double paid = taken * fund.values[at] * (1 - fee / 100);
                    lot.cost -= cost;
                    lot.shares -= taken;
                    lot.realised += paid - cost;
                    lot.flows.append({QDate::fromJulianDay(next), paid});
                    remaining -= taken;
                }
            }
        }
        const bool historyNewer = !fund.days.empty() && (fund.summaryValue <= 0 || fund.days.back() >= dataDay);
        const double latest = historyNewer ? fund.values.back() : fund.summaryValue;
        QList<CashFlow> fundFlows;
        double fundWorth = 0;
        for (RawLot& lot : fund.lots) {
            const double worth = redemptionValue(lot.shares, latest, lot.redemptionFee);
            total += lot.realised + lot.cash + worth - lot.cost;
            QList<CashFlow> flows = lot.flows;
            flows.append({Today, worth});
            benchmark::DoNotOptimize(xirr(flows));
            fundFlows.append(lot.flows);
            fundWorth += worth;
        }
        allFlows.append(fundFlows);
        allWorth += fundWorth;
        fundFlows.append({Today, fundWorth});
        benchmark::DoNotOptimize(xirr(fundFlows));
    }
    allFlows.append({Today, allWorth});
    benchmark::DoNotOptimize(xirr(allFlows));
    return total;
}

void ledgerViewRaw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Database db = benchDatabase().open();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rawLedger(db.handle()));
    }
    reportPeakMemory(state);
}
BENCHMARK(ledgerViewRaw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
