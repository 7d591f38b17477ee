// The two screenings on a summary of 30,000 funds, each against the bare SQLite time of the statements
// it runs: prepare, bind, step through every row and read every value. The raw runs use a connection
// that is already open, either long-lived with SQLite's default page cache or fresh with the
// screenings' own cache setting.

#include "AppContext.h"
#include "RawStatement.h"
#include "RecordingDesktop.h"
#include "Rule4433.h"
#include "Screening4433Window.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"
#include "TestWindowHost.h"
#include "ValueText.h"
#include "WeightedScreening.h"
#include "WeightedScreeningWindow.h"

#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int FundCount = 30000;

// A program folder whose summary holds FundCount funds of every category, with some missing figures,
// a fresh data date and a watch list of 300 funds.
struct BenchData {
    TestDatabase database;
    ScriptedPrompt prompt;
    SessionValues session;
    TestWindowHost host;
    RecordingDesktop desktop;
    AppContext context{database.settings(), prompt, session, host, desktop};

    BenchData()
    {
        Database db = database.open();
        db.transaction();
        QRandomGenerator random(4433);
        const auto rate = [&random](double quality, double spread) {
            return quality + (random.bounded(2000) - 1000) / 1000.0 * spread;
        };
        for (int i = 0; i < FundCount; ++i) {
            // A fund's quality shows in every period, so the 4433 screen keeps a realistic few.
            const double quality = random.bounded(3000) / 100.0 - 10.0;
            const bool young = i % 10 == 0;
            db.exec(
                QStringLiteral("INSERT INTO newguizongb (code, name, ernianxing, sannianxing, xianping, xiapuping, "
                               "unitvalue, jinnianrate, zhourate, yuerate, sanyuerate, liuyuerate, yinianrate, "
                               "ernianrate, sannianrate, zongrate, fongxian, xiapu, leibie, fengbi) "
                               "VALUES (?, ?, '★★★', '★★★★', '中', '良', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("基金%1号").arg(i),
                 1.0 + random.bounded(300) / 100.0, rate(quality, 10), rate(quality / 50, 2), rate(quality / 12, 4),
                 rate(quality / 4, 8), rate(quality / 2, 12), i % 17 == 0 ? 0.0 : rate(quality, 20),
                 young ? 0.0 : rate(quality * 2, 30), young || i % 3 == 0 ? 0.0 : rate(quality * 3, 40),
                 rate(quality * 5, 100), random.bounded(100) / 100.0, random.bounded(300) / 100.0, 1 + i % 4,
                 i % 20 == 0 ? 1 : 2});
        }
        db.exec(QStringLiteral("update banben set jijinshuju=?"), {recordDateTime(QDateTime::currentDateTime())});
        db.exec(QStringLiteral(
            "INSERT INTO guanzhub (code, name) SELECT code, name FROM newguizongb WHERE rowid % 100 = 0"));
        db.commit();
    }
};

BenchData& data()
{
    static BenchData instance;
    return instance;
}

// Prepares, binds and steps through the statement, reading every value as the grids need it.
void weightedScreeningAction(benchmark::State& state)
{
    WeightedScreeningWindow window(data().context);
    for (auto _ : state)
        window.runScreening();
    if (!data().prompt.shown.isEmpty())
        state.SkipWithError("the screening showed a message");
}
BENCHMARK(weightedScreeningAction)->Unit(benchmark::kMillisecond);

// The weighted screening's two statements with the shipped formula, as the action runs them.
void weightedStatements(sqlite3* db)
{
    const FormulaWeights shipped{0, 15, 6, 3, 2, 1, 0, 10, 10};
    runRaw(db, WeightedScreening::rankingStatement(shipped, QStringLiteral("合并筛选"), 10));
    runRaw(db, WeightedScreening::shortHistoryStatement(shipped, QStringLiteral("合并筛选")));
}

// The 4433 screen's statements with the initial choices: per category the count, one cut-off per ticked
// period and the result.
void rule4433Statements(sqlite3* db, benchmark::State& state)
{
    const Rule4433::Choices choices = Rule4433::Choices::initial();
    for (int c = 0; c < Rule4433::CategoryCount; ++c) {
        if (!choices.categories[c])
            continue;
        const auto category = Rule4433::Category(c);
        std::vector<double> count;
        runRaw(db, Rule4433::candidateCountStatement(category), &count);
        std::array<std::optional<double>, Rule4433::PeriodCount> cutOffs;
        for (int p = 0; p < Rule4433::PeriodCount; ++p) {
            if (!choices.periods[p].ticked)
                continue;
            const qint64 k = qint64(count.front()) / choices.periods[p].denominator.toLongLong();
            std::vector<double> best;
            runRaw(db, Rule4433::cutOffStatement(Rule4433::Period(p), category, k), &best);
            cutOffs[p] = best.back();
        }
        std::vector<double> funds;
        runRaw(db, Rule4433::resultStatement(category, cutOffs), &funds);
        state.counters["resultRows"] = double(funds.size());
    }
}

// The statements on one long-lived connection with SQLite's default page cache.
void weightedScreeningRaw(benchmark::State& state)
{
    Database db = data().database.open();
    for (auto _ : state)
        weightedStatements(db.handle());
}
BENCHMARK(weightedScreeningRaw)->Unit(benchmark::kMillisecond);

// The statements as the action issues them: a fresh connection (opened untimed) with the screening's
// page cache, so every page is decrypted once per run.
void weightedScreeningRawFreshConnection(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Database db = data().database.open();
        state.ResumeTiming();
        sqlite3_exec(db.handle(), "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        weightedStatements(db.handle());
    }
}
BENCHMARK(weightedScreeningRawFreshConnection)->Unit(benchmark::kMillisecond);

void rule4433Action(benchmark::State& state)
{
    Screening4433Window window(data().context);
    for (auto _ : state)
        window.runScreening();
    if (!data().prompt.shown.isEmpty())
        state.SkipWithError("the screening showed a message");
}
BENCHMARK(rule4433Action)->Unit(benchmark::kMillisecond);

void rule4433Raw(benchmark::State& state)
{
    Database db = data().database.open();
    for (auto _ : state)
        rule4433Statements(db.handle(), state);
}
BENCHMARK(rule4433Raw)->Unit(benchmark::kMillisecond);

void rule4433RawFreshConnection(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Database db = data().database.open();
        state.ResumeTiming();
        sqlite3_exec(db.handle(), "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        rule4433Statements(db.handle(), state);
    }
}
BENCHMARK(rule4433RawFreshConnection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
