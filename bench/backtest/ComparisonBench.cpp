// Comparing settings of the 4433 rule over stored ranges of 20,000 funds and 40 quarterly dates (20 for
// training, 20 for testing): 1,000 settings read once into memory and ranked there, against a plain loop
// over the same in-memory arrays (each setting's cut-offs from sorted values, then every fund of the
// category checked against them); and one setting in memory against today's one-setting series over the
// as-of table. Wall time and the process's peak memory.

#include "Backtest.h"
#include "MemoryFigures.h"
#include "PeakMemory.h"
#include "RangeStore.h"
#include "SettingVariation.h"
#include "SettingsComparison.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>

namespace {

constexpr int FundCount = 20000;
constexpr int DatesEach = 20;
const QDate FirstDate(2015, 3, 31);
const QDate Latest(2026, 1, 5);
// 10 x 10 x 10 settings.
const QString Varied = QStringLiteral("2y:2-11,1y:2-11,6m:2-11");

BacktestPlan plan(int first)
{
    const QDate from = seriesDate(FirstDate, Spacing::Quarter, first);
    return planSeries(from, seriesDate(from, Spacing::Quarter, DatesEach - 1), Spacing::Quarter,
                      HoldPeriod::ThreeMonths, Latest, Latest);
}

BacktestPlan trainPlan()
{
    return plan(0);
}

BacktestPlan testPlan()
{
    return plan(DatesEach);
}

// Every range both plans need, stored: a fund's return follows its quality with noise, in hundredths as
// the service gives them, so that rates tie now and then; a tenth of the funds start during the series.
struct StoredRanges {
    TestDatabase database;

    StoredRanges()
    {
        Database db = database.open();
        RangeStore store(db);
        QRandomGenerator random(4433);
        QList<double> quality(FundCount);
        QList<QDate> inception(FundCount);
        for (int i = 0; i < FundCount; ++i) {
            quality[i] = random.bounded(3000) / 100.0 - 10.0;
            inception[i] = i % 10 == 0 ? FirstDate.addDays(i % 3000) : QDate(2008, 1, 4);
        }
        QList<DateRange> ranges = trainPlan().ranges();
        for (const DateRange& range : testPlan().ranges()) {
            if (!ranges.contains(range))
                ranges.append(range);
        }
        for (const DateRange& range : ranges) {
            const double years = range.start.daysTo(range.end) / 365.0;
            QList<RangeFund> funds;
            funds.reserve(FundCount);
            for (int i = 0; i < FundCount; ++i) {
                const double noise = (random.bounded(2000) - 1000) / 100.0;
                const double rate = std::round((quality[i] * years + noise * std::sqrt(years)) * 100.0) / 100.0;
                funds.append({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("基金%1号").arg(i),
                              1 + i % 3, inception[i],
                              inception[i] <= range.start ? std::optional<double>(rate) : std::nullopt});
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

// Stock and allocation funds, two years and one year at 1/4, six months at 1/3: the periods that vary.
BacktestRule base()
{
    BacktestRule rule;
    for (Rule4433::PeriodChoice& period : rule.choices.periods)
        period = {};
    rule.choices.periods[size_t(Rule4433::Period::TwoYears)] = {true, QStringLiteral("4")};
    rule.choices.periods[size_t(Rule4433::Period::OneYear)] = {true, QStringLiteral("4")};
    rule.choices.periods[size_t(Rule4433::Period::SixMonths)] = {true, QStringLiteral("3")};
    return rule;
}

QList<SettingVariation::Setting> variedSettings()
{
    const SettingVariation::Settings varied = SettingVariation::vary(base(), Varied);
    if (!varied.error.isEmpty())
        qFatal("%s", qPrintable(varied.error));
    return varied.settings;
}

void compareSettings(benchmark::State& state)
{
    const QList<SettingVariation::Setting> settings = variedSettings();
    Database db = stored().database.open();
    SettingsComparison comparison(db, programDatabaseReaders(stored().database.settings()));
    for (auto _ : state) {
        const std::optional<Comparison> compared = comparison.run(base(), settings, trainPlan(), testPlan());
        if (!compared) {
            state.SkipWithError(qPrintable(comparison.errorString()));
            return;
        }
        benchmark::DoNotOptimize(compared->rankCorrelation);
    }
    state.counters["settings"] = double(settings.size());
    state.counters["peak_MB"] = peakMegabytes();
}

// The reading alone: the as-of rates of the three varied periods and the returns, for all 40 dates.
void loadFigures(benchmark::State& state)
{
    BacktestPlan both = trainPlan();
    both.dates += testPlan().dates;
    both.holds += testPlan().holds;
    both.toNext += testPlan().toNext;
    std::array<bool, 8> columns{};
    for (const QString& column :
         {QStringLiteral("liuyuerate"), QStringLiteral("yinianrate"), QStringLiteral("ernianrate")})
        columns[size_t(asOfColumns().indexOf(column))] = true;
    Database db = stored().database.open();
    for (auto _ : state) {
        MemoryFigures figures(db, programDatabaseReaders(stored().database.settings()));
        if (!figures.load(both, columns)) {
            state.SkipWithError(qPrintable(figures.errorString()));
            return;
        }
        benchmark::DoNotOptimize(figures.dates().size());
    }
}

// The plain loop: per date, category and period the ranked values sorted once (not timed); per setting
// and date the cut-offs read from them and every fund of the category checked, the passing funds' returns
// summed against their category's median, on every core.
void plainLoop(benchmark::State& state)
{
    BacktestPlan both = trainPlan();
    both.dates += testPlan().dates;
    both.holds += testPlan().holds;
    both.toNext += testPlan().toNext;
    std::array<bool, 8> columns{};
    const std::array<Rule4433::Period, 3> periods{Rule4433::Period::TwoYears, Rule4433::Period::OneYear,
                                                  Rule4433::Period::SixMonths};
    std::array<size_t, 3> columnOf{};
    for (size_t p = 0; p < periods.size(); ++p) {
        columnOf[p] = size_t(asOfColumns().indexOf(Rule4433::rateColumn(periods[p])));
        columns[columnOf[p]] = true;
    }
    Database db = stored().database.open();
    MemoryFigures figures(db);
    if (!figures.load(both, columns)) {
        state.SkipWithError(qPrintable(figures.errorString()));
        return;
    }
    // Stock and allocation funds, per date: members, and per period the ranked values, all and sorted.
    struct Category {
        std::vector<int> members;
        std::array<std::vector<double>, 3> ranked;
        std::array<std::vector<double>, 3> sorted;
    };
    std::vector<std::array<Category, 2>> categories(figures.dates().size());
    for (size_t d = 0; d < figures.dates().size(); ++d) {
        const MemoryDate& date = figures.dates()[d];
        for (size_t f = 0; f < date.funds.size(); ++f) {
            if (date.leibie[f] == 1 || date.leibie[f] == 2)
                categories[d][size_t(date.leibie[f] - 1)].members.push_back(int(f));
        }
        for (Category& category : categories[d]) {
            for (size_t p = 0; p < periods.size(); ++p) {
                for (const int member : category.members) {
                    const double rate = date.rates[columnOf[p]][size_t(member)];
                    category.ranked[p].push_back(rate == 0.0 ? -100.0 : rate);
                }
                category.sorted[p] = category.ranked[p];
                std::sort(category.sorted[p].begin(), category.sorted[p].end(), std::greater<>());
            }
        }
    }
    std::vector<std::array<int, 3>> settings;
    for (int a = 2; a <= 11; ++a)
        for (int b = 2; b <= 11; ++b)
            for (int c = 2; c <= 11; ++c)
                settings.push_back({a, b, c});
    std::vector<double> excess(settings.size());
    std::vector<size_t> indices(settings.size());
    std::iota(indices.begin(), indices.end(), 0);
    for (auto _ : state) {
        QtConcurrent::blockingMap(indices, [&](size_t s) {
            double total = 0;
            for (size_t d = 0; d < categories.size(); ++d) {
                const MemoryReturns& held = figures.dates()[d].held;
                double sum = 0;
                double medians = 0;
                int measured = 0;
                for (const Category& category : categories[d]) {
                    std::array<double, 3> cutOff{};
                    for (size_t p = 0; p < periods.size(); ++p)
                        cutOff[p] = category.sorted[p][category.members.size() / size_t(settings[s][p]) - 1];
                    for (size_t m = 0; m < category.members.size(); ++m) {
                        if (category.ranked[0][m] > cutOff[0] && category.ranked[1][m] > cutOff[1] &&
                            category.ranked[2][m] > cutOff[2]) {
                            const size_t fund = size_t(category.members[m]);
                            if (std::isnan(held.funds[fund].value))
                                continue;
                            sum += held.funds[fund].value;
                            medians += held.funds[fund].categoryMedian;
                            ++measured;
                        }
                    }
                }
                if (measured > 0)
                    total += (sum - medians) / measured;
            }
            excess[s] = total;
        });
        benchmark::DoNotOptimize(excess.data());
    }
    state.counters["settings"] = double(settings.size());
}

// One setting over the 40 dates: the rule as it starts, in memory (read and ranked) and as today's
// series runs it over the as-of table.
void oneSettingInMemory(benchmark::State& state)
{
    Database db = stored().database.open();
    SettingsComparison comparison(db, programDatabaseReaders(stored().database.settings()));
    for (auto _ : state) {
        const std::optional<Comparison> compared = comparison.run(BacktestRule{}, {}, trainPlan(), testPlan());
        if (!compared) {
            state.SkipWithError(qPrintable(comparison.errorString()));
            return;
        }
        benchmark::DoNotOptimize(compared->ranked.size());
    }
}

void oneSettingQueried(benchmark::State& state)
{
    Database db = stored().database.open();
    Backtest backtest(db);
    for (auto _ : state) {
        for (const BacktestPlan& plan : {trainPlan(), testPlan()}) {
            QList<DateOutcome> outcomes;
            for (qsizetype i = 0; i < plan.dates.size(); ++i) {
                std::optional<DateOutcome> outcome =
                    backtest.runDate(BacktestRule{}, plan.dates.at(i), plan.holds.at(i), plan.toNext.at(i));
                if (!outcome) {
                    state.SkipWithError(qPrintable(backtest.errorString()));
                    return;
                }
                outcomes.append(std::move(*outcome));
            }
            benchmark::DoNotOptimize(SettingsComparison::figuresOf(outcomes, plan.leftOut).growth);
        }
    }
}

} // namespace

BENCHMARK(compareSettings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(loadFigures)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(plainLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(oneSettingInMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(oneSettingQueried)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
