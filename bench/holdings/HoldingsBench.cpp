// The holdings view of 2,000 purchases over a summary of 30,000 funds, against the bare SQLite time of the
// same look-ups: the purchase list, the data date, each purchase's fund by its code, and the ordered
// category lists that give the one-year and three-month ranks, through the C API with prepared
// statements, every value read and nothing computed. As the window does, the view gets a fresh
// connection (opened untimed) each time; the raw look-ups run either on a long-lived connection with
// SQLite's default page cache or on a fresh one with the view's own cache setting.

#include "Holdings.h"
#include "LedgerReader.h"
#include "Rule4433.h"
#include "TestDatabase.h"
#include "ValueText.h"

#include <sqlcipher/sqlite3.h>

#include <QRandomGenerator>
#include <QSet>

#include <benchmark/benchmark.h>

namespace {

constexpr int FundCount = 30000;
constexpr int PurchaseCount = 2000;
const QDate Today(2024, 6, 30);

QString fundCode(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Funds of every category with some missing figures; purchases spread over ten years, a few of funds that
// the summary does not list.
TestDatabase& benchDatabase()
{
    static TestDatabase fixture;
    static bool filled = false;
    if (filled)
        return fixture;
    Database db = fixture.open();
    db.transaction();
    QRandomGenerator random(14);
    db.exec(QStringLiteral("update banben set jijinshuju=?"), {recordDateTime(Today.addDays(-1).startOfDay())});
    for (int i = 0; i < FundCount; ++i) {
        db.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue, yinianrate, sanyuerate, leibie, "
                               "fengbi) values (?, ?, ?, ?, ?, ?, ?)"),
                {fundCode(i), QStringLiteral("基金%1号").arg(i), 0.5 + random.bounded(300) / 100.0,
                 i % 17 == 0 ? 0.0 : random.bounded(8000) / 100.0 - 30, random.bounded(4000) / 100.0 - 15, 1 + i % 4,
                 i % 20 == 0 ? 1 : 2});
    }
    for (int i = 0; i < PurchaseCount; ++i) {
        const int fund = i % 50 == 0 ? FundCount + i : int(random.bounded(FundCount));
        db.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, goujinzhi, "
                               "shujinzhi, shouyi) values (?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                {recordDateTime(Today.addDays(-1 - int(random.bounded(3650))).startOfDay()), fundCode(fund),
                 QStringLiteral("基金%1号").arg(fund), 1000.0 + random.bounded(100000), 1.5, 0.5,
                 0.5 + random.bounded(300) / 100.0});
    }
    db.commit();
    filled = true;
    return fixture;
}

sqlite3_stmt* prepare(sqlite3* db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    return statement;
}

// Steps through every row, reading every value as its storage class gives it.
void readAll(sqlite3_stmt* statement)
{
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
        }
    }
}

void holdingsView(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Database db = benchDatabase().open();
        state.ResumeTiming();
        QString error;
        const auto records = readLedgerRecords(db, &error);
        const HoldingsView view = records ? valueHoldings(*records, Today) : HoldingsView();
        if (view.purchases.size() != PurchaseCount)
            state.SkipWithError("the holdings were not computed");
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(holdingsView)->Unit(benchmark::kMillisecond);

void rawLookUps(sqlite3* handle)
{
    sqlite3_stmt* date = prepare(handle, QStringLiteral("select datetime(jijinshuju) as jijinshuju from banben"));
    readAll(date);
    sqlite3_finalize(date);

    sqlite3_stmt* purchases =
        prepare(handle, QStringLiteral("select rowid, riqi, code, zongjine, shengoufei, shuhuifei, goujinzhi "
                                       "FROM goumaib order by riqi desc,rowid asc"));
    QList<QByteArray> codes;
    while (sqlite3_step(purchases) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(purchases, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(purchases, 1));
        codes.append(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(purchases, 2))));
        for (int c = 3; c < 7; ++c)
            benchmark::DoNotOptimize(sqlite3_column_double(purchases, c));
    }
    sqlite3_finalize(purchases);

    sqlite3_stmt* fund = prepare(
        handle, QStringLiteral("select rowid, unitvalue, fengbi, leibie FROM newguizongb where code=? limit 1"));
    QSet<int> categories;
    for (const QByteArray& code : std::as_const(codes)) {
        sqlite3_bind_text(fund, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        if (sqlite3_step(fund) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(fund, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(fund, 1));
            const int fengbi = sqlite3_column_int(fund, 2);
            categories.insert(fengbi == 1 ? 0 : sqlite3_column_int(fund, 3));
        }
        sqlite3_reset(fund);
    }
    sqlite3_finalize(fund);

    for (const int category : std::as_const(categories)) {
        const auto held = category == 0 ? Rule4433::Category::ClosedEnd : Rule4433::Category(category);
        for (const auto period : {Rule4433::Period::OneYear, Rule4433::Period::ThreeMonths}) {
            sqlite3_stmt* ranking = prepare(handle, Rule4433::rankingStatement(period, held).sql);
            readAll(ranking);
            sqlite3_finalize(ranking);
        }
    }
}

void holdingsViewRaw(benchmark::State& state)
{
    Database db = benchDatabase().open();
    for (auto _ : state)
        rawLookUps(db.handle());
}
BENCHMARK(holdingsViewRaw)->Unit(benchmark::kMillisecond);

void holdingsViewRawFreshConnection(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Database db = benchDatabase().open();
        state.ResumeTiming();
        sqlite3_exec(db.handle(), "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        rawLookUps(db.handle());
    }
}
BENCHMARK(holdingsViewRawFreshConnection)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
