// The backtest over stored ranges of 20,000 funds: a series of 20 quarterly dates for each screen, computed
// and shown in the grids, against the same work done with bare SQLite statements over the same ranges (the
// as-of table filled, the screen's statements, the returns of the holding period). And the fetching of one
// date's ranges (8 ranges of the past and the holding period, 6 lists each) from a stand-in on 127.0.0.1:
// wall time and the process's peak memory.

#include "AsOfTable.h"
#include "Backtest.h"
#include "LocalHttpServer.h"
#include "PeakMemory.h"
#include "RangeFetcher.h"
#include "RangeService.h"
#include "RangeStore.h"
#include "RawStatement.h"
#include "ResultGrid.h"
#include "ServiceRequest.h"
#include "TestDatabase.h"
#include "WeightedScreening.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

namespace {

constexpr int FundCount = 20000;
constexpr int DateCount = 20;
const QDate FirstDate(2020, 3, 31);
const QDate Latest(2026, 1, 5);

QString codeOf(int fund)
{
    return QStringLiteral("%1").arg(fund, 6, 10, QLatin1Char('0'));
}

BacktestPlan seriesPlan()
{
    return planSeries(FirstDate, seriesDate(FirstDate, Spacing::Quarter, DateCount - 1), Spacing::Quarter,
                      HoldPeriod::ThreeMonths, Latest, Latest);
}

// Stored ranges for every date of the series: each fund's return over a range follows its quality, so that
// the screens pick a realistic few; a tenth of the funds start during the series.
struct StoredRanges {
    TestDatabase database;

    StoredRanges()
    {
        Database db = database.open();
        RangeStore store(db);
        QRandomGenerator random(2133);
        QList<double> quality(FundCount);
        QList<QDate> inception(FundCount);
        for (int i = 0; i < FundCount; ++i) {
            quality[i] = random.bounded(3000) / 100.0 - 10.0;
            inception[i] = i % 10 == 0 ? FirstDate.addDays(i % 2000) : QDate(2010, 1, 4);
        }
        for (const DateRange& range : seriesPlan().ranges()) {
            const double years = range.start.daysTo(range.end) / 365.0;
            QList<RangeFund> funds;
            funds.reserve(FundCount);
            for (int i = 0; i < FundCount; ++i) {
                const bool started = inception[i] <= range.start;
                const double noise = (random.bounded(2000) - 1000) / 100.0;
                funds.append(
                    {codeOf(i), QStringLiteral("基金%1号").arg(i), 1 + i % 3, inception[i],
                     started ? std::optional<double>(quality[i] * years + noise * std::sqrt(years)) : std::nullopt});
            }
            if (!store.store(range, funds, QDateTime(Latest, QTime(20, 0))))
                qFatal("store: %s", qPrintable(store.errorString()));
        }
    }
};

StoredRanges& stored()
{
    static StoredRanges instance;
    return instance;
}

BacktestRule rule(bool weighted)
{
    BacktestRule made;
    if (weighted) {
        made.kind = BacktestRule::Kind::Weighted;
        made.formulaName = QStringLiteral("稳健");
        made.weights.yinianrate = 0.4;
        made.weights.liuyuerate = 0.3;
        made.weights.sanyuerate = 0.2;
        made.weights.ernianrate = 0.1;
        made.top = 10;
    }
    return made;
}

// Seconds per date of the series.
benchmark::Counter perDate(const BacktestPlan& plan)
{
    return benchmark::Counter(double(plan.dates.size()),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void backtestSeries(benchmark::State& state)
{
    const bool weighted = state.range(0) == 1;
    const BacktestPlan plan = seriesPlan();
    Database db = stored().database.open();
    Backtest backtest(db);
    ResultGrid grid;
    for (auto _ : state) {
        for (qsizetype i = 0; i < plan.dates.size(); ++i) {
            const auto outcome =
                backtest.runDate(rule(weighted), plan.dates.at(i), plan.holds.at(i), plan.toNext.at(i));
            if (!outcome) {
                state.SkipWithError(qPrintable(backtest.errorString()));
                return;
            }
            QueryResult shown;
            shown.columns = {QStringLiteral("基金代码"), QStringLiteral("基金名"), QStringLiteral("持有期收益(%)")};
            for (const BacktestPick& pick : outcome->picks)
                shown.rows.append({pick.code, pick.name, pick.holdReturn.value_or(0.0)});
            fillResultGrid(&grid, shown);
        }
    }
    state.counters["s_per_date"] = perDate(plan);
}

// The statements one date of the screen runs, bare, with the returns of each measured range.
void rawDate(sqlite3* handle, bool weighted, const QDate& day, const QList<DateRange>& measured)
{
    runRaw(handle, {QStringLiteral("delete from huicenb"), {}});
    runRaw(handle, AsOfTable::fillStatement(day));
    if (weighted) {
        runRaw(handle, WeightedScreening::rankingStatement(rule(true).weights, QStringLiteral("合并筛选"), 10,
                                                           ScreenedTable::AsOf));
        runRaw(handle, WeightedScreening::shortHistoryStatement(rule(true).weights, QStringLiteral("合并筛选"),
                                                                ScreenedTable::AsOf));
    } else {
        const Rule4433::Choices choices = Rule4433::Choices::initial();
        for (const Rule4433::Category category : {Rule4433::Category::Stock, Rule4433::Category::Allocation}) {
            std::vector<double> count;
            runRaw(handle, Rule4433::candidateCountStatement(category, ScreenedTable::AsOf), &count);
            std::array<std::optional<double>, Rule4433::PeriodCount> cutOffs;
            for (int p = 0; p < Rule4433::PeriodCount; ++p) {
                if (!choices.periods[p].ticked)
                    continue;
                const auto k = Rule4433::portion(qint64(count.front()), choices.periods[p].denominator);
                std::vector<double> best;
                runRaw(handle, Rule4433::cutOffStatement(Rule4433::Period(p), category, *k, ScreenedTable::AsOf),
                       &best);
                cutOffs[p] = best.empty() ? -100.0 : best.back();
            }
            runRaw(handle, Rule4433::resultStatement(category, cutOffs, ScreenedTable::AsOf));
        }
    }
    for (const DateRange& range : measured) {
        runRaw(handle, {QStringLiteral("select f.code, f.leibie, r.rate from huicenb f join qujianb r on r.code=f.code "
                                       "where r.qujian=(select id from qujiangengxin where sd=? and ed=?) "
                                       "and r.rate is not null"),
                        {range.start.toString(Qt::ISODate), range.end.toString(Qt::ISODate)}});
    }
}

void rawSeries(benchmark::State& state)
{
    const bool weighted = state.range(0) == 1;
    const BacktestPlan plan = seriesPlan();
    Database db = stored().database.open();
    AsOfTable(db).build(plan.dates.constFirst());
    sqlite3* handle = db.handle();
    for (auto _ : state) {
        for (qsizetype i = 0; i < plan.dates.size(); ++i) {
            QList<DateRange> measured{plan.holds.at(i)};
            if (plan.toNext.at(i))
                measured.append(*plan.toNext.at(i));
            rawDate(handle, weighted, plan.dates.at(i), measured);
        }
    }
    state.counters["s_per_date"] = perDate(plan);
}

// One date's ranges from a stand-in whose lists hold 20,000 funds in all; the answers are made once.
void fetchOneDate(benchmark::State& state)
{
    QHash<QString, QByteArray> answers;
    const QList<ServiceFundType>& types = serviceFundTypes();
    for (int t = 0; t < types.size(); ++t) {
        QList<RangeService::Fund> funds;
        for (int i = t; i < FundCount; i += int(types.size()))
            funds.append({codeOf(i), QStringLiteral("基金%1号").arg(i), {types.at(t).key}, QDate(2010, 1, 4), {}});
        QString datas;
        for (const RangeService::Fund& fund : funds)
            datas += (datas.isEmpty() ? QStringLiteral("\"") : QStringLiteral(",\"")) +
                     RangeService::record(fund, 12.5) + QLatin1Char('"');
        answers.insert(types.at(t).key,
                       LocalHttpServer::response(
                           200, "OK",
                           QStringLiteral("var rankData = {datas:[%1],allRecords:%2,pageIndex:1,pageNum:30000,"
                                          "allPages:1};")
                               .arg(datas)
                               .arg(funds.size())
                               .toUtf8(),
                           "text/html; charset=utf-8"));
    }
    LocalHttpServer server;
    server.setResponder([&answers](const QByteArray& target) {
        const QUrlQuery query(QUrl(QString::fromUtf8(target)).query());
        return answers.value(query.queryItemValue(QStringLiteral("ft")));
    });
    const QDate day(2024, 6, 28);
    QList<DateRange> ranges = asOfRanges(day);
    ranges.append(holdingRange(day, HoldPeriod::OneYear, Latest));
    for (auto _ : state) {
        state.PauseTiming();
        TestDatabase database;
        Database db = database.open();
        RangeStore store(db);
        RangeFetcher fetcher(server.url(), store);
        QSignalSpy finished(&fetcher, &RangeFetcher::finished);
        state.ResumeTiming();
        fetcher.start(ranges);
        if (!finished.wait(120000) || !finished.constFirst().constFirst().toString().isEmpty()) {
            state.SkipWithError("the fetch failed");
            return;
        }
    }
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(backtestSeries)->Arg(0)->Arg(1)->ArgName("weighted")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(rawSeries)->Arg(0)->Arg(1)->ArgName("weighted")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(fetchOneDate)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
