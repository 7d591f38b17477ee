// Costs of the portfolio: loading the watch list and the purchase list into their windows, and adding a fund.
#include "AppContext.h"
#include "FundListAdder.h"
#include "PurchaseBook.h"
#include "PurchasesWindow.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"
#include "WatchList.h"
#include "WatchListWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int FundCount = 30000;
// Listed funds are every sixtieth code (0, 60, …, 29940), all of which exist in the 30,000-row
// summary.
constexpr int ListedCount = 500;

// Every host call does nothing and openAnotherForm returns null, so a window built here cannot
// open or show any other form.
class NoHost : public WindowHost
{
public:
    void hostWindow(QWidget*, Placement) override {}
    void closeFormByName(const QString&) override {}
    void openForm(const QString&, const FundRef&) override {}
    void showForm(const QString&, const FundRef&) override {}
    void reloadForm(const QString&, const FundRef&) override {}
    QWidget* openAnotherForm(const QString&, const FundRef&) override { return nullptr; }
};

QString fundCode(int i)
{
    // The code is zero-padded to six digits, so 60 becomes "000060".
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A summary of 30,000 funds, 500 of them watched and 500 bought.
TestDatabase& portfolioDatabase()
{
    static TestDatabase fixture;
    static bool filled = false;
    if (!filled) {
        Database db = fixture.open();
        // A single transaction wraps all 30,000 inserts.
        db.transaction();
        for (int i = 0; i < FundCount; ++i)
            db.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue, zhourate, yuerate) "
                                   "values (?,?,?,?,?)"),
                    {fundCode(i), QStringLiteral("基金%1").arg(i), 1 + (i % 300) / 100.0, (i % 200 - 100) / 10.0,
                     (i % 50) / 10.0});
        db.commit();
        FundListAdder adder(db, QDate(2020, 1, 1));
        for (int i = 0; i < ListedCount; ++i) {
            // Each listed code goes into both the watch list and the purchases.
            adder.addToWatchList(fundCode(i * 60), QString(), FundListAdder::UnknownCodePolicy::Refuse);
            adder.addToPurchases(fundCode(i * 60), QString(), FundListAdder::UnknownCodePolicy::Refuse);
        }
        // The flag and fixture are static, so later calls reuse the filled database.
        filled = true;
    }
    return fixture;
}

// Members are initialised in declaration order, so the prompt, session, host and desktop exist
// before the context takes them.
struct Context {
    ScriptedPrompt prompt;
    SessionValues session;
    NoHost host;
    RecordingDesktop desktop;
    AppContext context{portfolioDatabase().settings(), prompt, session, host, desktop};
};

void BM_WatchListQuery(benchmark::State& state)
{
    Database db = portfolioDatabase().open();
    for (auto _ : state) {
        auto rows = WatchList(db).rows();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_WatchListQuery)->Unit(benchmark::kMillisecond);

void BM_WatchListWindowLoad(benchmark::State& state)
{
    Context c;
    for (auto _ : state) {
        WatchListWindow window(c.context);
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(BM_WatchListWindowLoad)->Unit(benchmark::kMillisecond);

void BM_PurchasesWindowLoad(benchmark::State& state)
{
    Context c;
    // "000060" is fundCode(60), the second listed fund.
    const FundRef fund{QStringLiteral("000060")};
    for (auto _ : state) {
        PurchasesWindow window(c.context, fund);
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(BM_PurchasesWindowLoad)->Unit(benchmark::kMillisecond);

// The existence checks of an add that is refused: two look-ups by code in a 30,000-row summary.
void BM_AddAlreadyListed(benchmark::State& state)
{
    Database db = portfolioDatabase().open();
    FundListAdder adder(db, QDate(2020, 1, 1));
    for (auto _ : state) {
        // Code 120 was added to the purchases during setup, so every iteration takes the refused
        // path and leaves the database unchanged.
        const auto outcome = adder.addToPurchases(fundCode(120), QString(), FundListAdder::UnknownCodePolicy::Refuse);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_AddAlreadyListed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The QApplication must exist before the window benchmarks construct any widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
