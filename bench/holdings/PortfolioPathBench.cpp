// The portfolio's path of the ledger of LedgerBench (2,000 purchases, 200 sales and 50 plans over 30 funds
// with ten-year histories) against the first fund's history as benchmark, with the figures of the whole
// range, against the same arithmetic written plainly over the same rows read through the C API with
// prepared statements: the fund's share count replayed day by day (payouts in cash or reinvested, splits,
// purchases, sales), then every trading day's value, flows and time-weighted growth, the benchmark's growth,
// the drawdown, the volatility and the XIRR of the flows. Both get a connection opened untimed. The peak
// resident memory of the process is reported as a counter (kilobytes).

#include "LedgerBenchFixture.h"
#include "LedgerReader.h"
#include "PortfolioPath.h"

#include <cmath>

namespace {

// Fund 100000, which the fixture gives no payouts or splits, so the benchmark's growth is just the
// ratio of its unit values.
const QString BenchmarkCode = fundCode(0);

// On a failed read or path it skips and breaks out, so no later iteration times missing data; the
// last point's growth becomes a counter to set beside portfolioPathRaw's.
void portfolioPathView(benchmark::State& state)
{
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database db = benchDatabase().open();
        state.ResumeTiming();
        QString error;
        const auto records = readLedgerRecords(db, &error);
        FundHistoryStore store(db);
        const auto benchmark = store.load(BenchmarkCode);
        if (!records || !benchmark) {
            state.SkipWithError("the ledger was not read");
            break;
        }
        const PortfolioPath path = portfolioPath(*records, Today, &*benchmark);
        const auto figures = pathFigures(path, PathRange::All, 1.5);
        if (path.points.size() < 2000 || !figures) {
            state.SkipWithError("the path was not worked out");
            break;
        }
        benchmark::DoNotOptimize(figures);
        growth = path.points.constLast().growth;
    }
    state.counters["growth"] = growth;
    reportPeakMemory(state);
}
BENCHMARK(portfolioPathView)->Unit(benchmark::kMillisecond);

// ---- the same arithmetic, written plainly over raw statements ----

struct DayFlows {
    double purchased = 0;
    double received = 0;
};

// The fund's shares after each day of its history, its flows added to `flows`.
std::vector<double> replayShares(RawFund& fund, std::map<qint64, DayFlows>& flows)
{
    std::stable_sort(fund.lots.begin(), fund.lots.end(),
                     [](const RawLot& a, const RawLot& b) { return a.day < b.day; });
    std::vector<double> sharesAfter(fund.days.size(), 0.0);
    if (fund.lots.empty())
        return sharesAfter;
    const qint64 firstBought = fund.lots.front().day;
    double held = 0;
    size_t nextLot = 0;
    size_t nextSale = 0;
    for (size_t d = 0; d < fund.days.size(); ++d) {
        const qint64 day = fund.days[d];
        const auto note = fund.notes.find(day);
        // No note applies on or before the first purchase day or with nothing held, and held does
        // not yet include the day's lots, so a lot bought on a payout day gets none of it.
        if (note != fund.notes.end() && day > firstBought && held > 1e-6) {
            const double cash = held * note->second.first;
            if (fund.reinvested)
                held += cash / fund.values[d];
            else
                flows[day].received += cash;
            if (note->second.second > 0)
                held *= note->second.second;
        }
        // Lot days are always history days, since buy took them from fund.days, so equality is
        // enough to pick up each lot.
        for (; nextLot < fund.lots.size() && fund.lots[nextLot].day == day; ++nextLot) {
            held += fund.lots[nextLot].shares;
            flows[day].purchased += fund.lots[nextLot].amount;
        }
        for (; nextSale < fund.sales.size() && fund.sales[nextSale].first <= day; ++nextSale) {
            const auto& [shares, fee] = fund.sales[nextSale].second;
            // A sale before any lot, or of more shares than held beyond 1e-6, is skipped, and 0
            // shares sells everything; 10 shares at 1.2 with a 0.5% fee bring 10 × 1.2 × 0.995 =
            // 11.94.
            if (nextLot == 0 || shares > held + 1e-6)
                continue;
            const double sold = shares > 0 ? shares : held;
            held -= sold;
            flows[day].received += sold * fund.values[d] * (1 - fee / 100);
        }
        sharesAfter[d] = held;
    }
    return sharesAfter;
}

double rawPath(sqlite3* db)
{
    qint64 dataDay = 0;
    std::map<QString, RawFund> funds = readRawFunds(db, &dataDay);
    std::vector<qint64> benchmarkDays;
    std::vector<double> benchmarkValues;
    std::map<qint64, std::pair<double, double>> benchmarkNotes;
    {
        const QByteArray code = BenchmarkCode.toUtf8();
        sqlite3_stmt* history = prepare(db, "select riqi, unitvalue from jingzhib where code=? order by riqi");
        sqlite3_bind_text(history, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        while (sqlite3_step(history) == SQLITE_ROW) {
            benchmarkDays.push_back(dayNumber(sqlite3_column_text(history, 0)));
            benchmarkValues.push_back(sqlite3_column_double(history, 1));
        }
        sqlite3_finalize(history);
        sqlite3_stmt* notes = prepare(db, "select riqi, leixing, shuzhi from fenhongb where code=?");
        sqlite3_bind_text(notes, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        while (sqlite3_step(notes) == SQLITE_ROW) {
            auto& note = benchmarkNotes[dayNumber(sqlite3_column_text(notes, 0))];
            (sqlite3_column_int(notes, 1) == 1 ? note.first : note.second) = sqlite3_column_double(notes, 2);
        }
        sqlite3_finalize(notes);
    }

    // flows is shared by every fund and keyed by day; first becomes the earliest lot day over all
    // held funds.
    std::map<qint64, DayFlows> flows;
    std::vector<RawFund*> held;
    std::vector<std::vector<double>> shares;
    qint64 first = LLONG_MAX;
    for (auto& [code, fund] : funds) {
        if (fund.lots.empty())
            continue;
        shares.push_back(replayShares(fund, flows));
        held.push_back(&fund);
        first = std::min(first, fund.lots.front().day);
    }
    // The path's days are every history day of a held fund from the first purchase to Today,
    // merged and ordered by the set.
    std::set<qint64> days;
    for (const RawFund* fund : held) {
        for (const qint64 day : fund->days) {
            if (day >= first && day <= Today.toJulianDay())
                days.insert(day);
        }
    }

    // at[f] is fund f's last history index on or before the current day and only moves forward;
    // started[f] turns true once the fund has a day at or before it.
    std::vector<size_t> at(held.size(), 0);
    std::vector<bool> started(held.size(), false);
    size_t benchmarkAt = 0;
    bool benchmarkStarted = false;
    double benchmarkGrowth = 1;
    double previousValue = 0;
    double growth = 1;
    double peak = 1;
    double drawdown = 0;
    double sum = 0;
    double squares = 0;
    int count = 0;
    QList<CashFlow> cashFlows;
    double value = 0;
    for (const qint64 day : days) {
        value = 0;
        for (size_t f = 0; f < held.size(); ++f) {
            const RawFund& fund = *held[f];
            while (at[f] + 1 < fund.days.size() && fund.days[at[f] + 1] <= day)
                ++at[f];
            started[f] = started[f] || fund.days[at[f]] <= day;
            if (started[f])
                value += shares[f][at[f]] * fund.values[at[f]];
        }
        const DayFlows& flow = flows[day];
        // Time-weighted step, value plus cash taken out over the previous value plus cash put in:
        // 1,000 yesterday, 500 bought and 1,530 today give 1,530 / 1,500 = 1.02. On the first day
        // it is the value over the first purchases.
        const double before = previousValue + flow.purchased;
        const double factor = before > 0 ? (value + flow.received) / before : 1;
        growth *= factor;
        // Only steps from a positive previous value count toward volatility, which leaves out the
        // first day.
        if (previousValue > 0) {
            sum += factor - 1;
            squares += (factor - 1) * (factor - 1);
            ++count;
        }
        peak = std::max(peak, growth);
        // The largest fall from the running peak: growth 1.0 after a peak of 1.25 is a drawdown of
        // 0.2.
        drawdown = std::max(drawdown, 1 - growth / peak);
        previousValue = value;
        if (flow.purchased > 0)
            cashFlows.append({QDate::fromJulianDay(day), -flow.purchased});
        if (flow.received > 0)
            cashFlows.append({QDate::fromJulianDay(day), flow.received});

        // Across the benchmark days passed since the last update, payouts add cash on the running
        // share count and splits multiply it; a split of 2 while the value goes from 2.0 to 1.02
        // gives 2 × 1.02 / 2 = 1.02.
        const size_t benchmarkBefore = benchmarkAt;
        while (benchmarkAt + 1 < benchmarkDays.size() && benchmarkDays[benchmarkAt + 1] <= day)
            ++benchmarkAt;
        if (benchmarkStarted && benchmarkAt != benchmarkBefore) {
            double benchmarkShares = 1;
            double cash = 0;
            for (size_t i = benchmarkBefore + 1; i <= benchmarkAt; ++i) {
                const auto note = benchmarkNotes.find(benchmarkDays[i]);
                if (note == benchmarkNotes.end())
                    continue;
                cash += benchmarkShares * note->second.first;
                if (note->second.second > 0)
                    benchmarkShares *= note->second.second;
            }
            benchmarkGrowth *=
                (benchmarkShares * benchmarkValues[benchmarkAt] + cash) / benchmarkValues[benchmarkBefore];
        }
        // Set after the update, so the benchmark's first day adds no growth.
        benchmarkStarted = benchmarkStarted || benchmarkDays[benchmarkAt] <= day;
    }
    // The last day's value closes the flows as if it were taken out.
    cashFlows.append({QDate::fromJulianDay(*days.rbegin()), value});
    const double mean = sum / count;
    // Sample variance of the daily steps from the running sums, (Σx² − n·mean²) / (n − 1),
    // annualised by √250.
    const double volatility = std::sqrt((squares - count * mean * mean) / (count - 1)) * std::sqrt(250.0);
    benchmark::DoNotOptimize(xirr(cashFlows));
    benchmark::DoNotOptimize(drawdown + volatility + benchmarkGrowth);
    return growth;
}

void portfolioPathRaw(benchmark::State& state)
{
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database db = benchDatabase().open();
        state.ResumeTiming();
        growth = rawPath(db.handle());
    }
    // The same as the path's, to show that both worked out the same thing.
    state.counters["growth"] = growth;
    reportPeakMemory(state);
}
BENCHMARK(portfolioPathRaw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
