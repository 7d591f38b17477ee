// Costs of the foundation: opening a connection, filling and painting a result grid, sorting it.
#include "Database.h"
#include "DatabaseKey.h"
#include "ResultGrid.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace {

constexpr int FundCount = 30000;

const QString SummaryQuery = QStringLiteral(
    "select code as 基金代码, name as 基金名, unitvalue as 单位净值, ernianxing as 星级评价, zhourate as 周增长率, "
    "yuerate as 月增长率, sanyuerate as 三月增长率, liuyuerate as 六月增长率, yinianrate as 一年增长率, "
    "ernianrate as 两年增长率, jinnianrate as 今年增长率, xianping as 风险评价, zongrate as 总回报, "
    "fongxian, leibie from newguizongb");

// A shipped database copy holding a synthetic summary of 30,000 funds.
TestDatabase& summaryDatabase()
{
    static TestDatabase fixture;
    static bool filled = false;
    if (!filled) {
        Database db = fixture.open();
        db.transaction();
        QRandomGenerator random(7);
        for (int i = 0; i < FundCount; ++i) {
            auto rate = [&random] { return (random.bounded(20000) - 10000) / 100.0; };
            db.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue, ernianxing, zhourate, yuerate, "
                                   "sanyuerate, liuyuerate, yinianrate, ernianrate, jinnianrate, xianping, zongrate, "
                                   "fongxian, leibie, fengbi) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,2)"),
                    {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("基金%1").arg(i),
                     1 + random.bounded(300) / 100.0, QStringLiteral("★★★"), rate(), rate(), rate(), rate(), rate(),
                     rate(), rate(), QStringLiteral("中"), rate(), rate(), qlonglong(1 + random.bounded(4))});
        }
        db.commit();
        filled = true;
    }
    return fixture;
}

// The same content in an unencrypted file, for the comparison of opening costs.
QString plainCopy()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("plain.db"));
        Database empty;
        empty.create(path, QString());
        empty.exec(QStringLiteral("PRAGMA user_version = 0"));
        empty.close();
        Database db = summaryDatabase().open();
        const bool exported = db.exec(QStringLiteral("ATTACH DATABASE ? AS plaintext KEY ''"), {path}) &&
                              db.query(QStringLiteral("SELECT sqlcipher_export('plaintext')")) &&
                              db.exec(QStringLiteral("DETACH DATABASE plaintext"));
        if (!exported)
            qFatal("plain copy: %s", qPrintable(db.errorString()));
    }
    return path;
}

void BM_OpenAndQuery_Encrypted(benchmark::State& state)
{
    TestDatabase& fixture = summaryDatabase();
    for (auto _ : state) {
        Database db;
        db.open(fixture.path(), fixture.settings().databaseKey);
        benchmark::DoNotOptimize(db.query(QStringLiteral("select help from banben")));
    }
}
BENCHMARK(BM_OpenAndQuery_Encrypted)->Unit(benchmark::kMicrosecond);

void BM_OpenAndQuery_Unencrypted(benchmark::State& state)
{
    const QString path = plainCopy();
    for (auto _ : state) {
        Database db;
        if (!db.open(path, QString()))
            state.SkipWithError(qPrintable(db.errorString()));
        benchmark::DoNotOptimize(db.query(QStringLiteral("select help from banben")));
    }
}
BENCHMARK(BM_OpenAndQuery_Unencrypted)->Unit(benchmark::kMicrosecond);

// What every open would cost if the passphrase went through key derivation each time.
void BM_OpenAndQuery_PassphrasePerOpen(benchmark::State& state)
{
    TestDatabase& fixture = summaryDatabase();
    const QByteArray path = fixture.path().toUtf8();
    const QByteArray passphrase = fixture.settings().databaseKey.toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, passphrase.constData(), int(passphrase.size()));
        // Fails (the file uses the derived raw key), but only after the full derivation.
        sqlite3_exec(db, "select help from banben", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
}
BENCHMARK(BM_OpenAndQuery_PassphrasePerOpen)->Unit(benchmark::kMicrosecond);

void BM_ReadSummary_CApi(benchmark::State& state)
{
    TestDatabase& fixture = summaryDatabase();
    Database db = fixture.open();
    const QByteArray sql = SummaryQuery.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        std::vector<std::string> texts;
        texts.reserve(size_t(FundCount) * columns);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                texts.emplace_back(text ? text : "");
            }
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_ReadSummary_CApi)->Unit(benchmark::kMillisecond);

void BM_FillGridAndFirstPaint(benchmark::State& state)
{
    TestDatabase& fixture = summaryDatabase();
    Database db = fixture.open();
    ResultGrid grid;
    grid.resize(1200, 800);
    grid.show();
    for (auto _ : state) {
        const auto result = db.query(SummaryQuery);
        fillResultGrid(&grid, *result);
        benchmark::DoNotOptimize(grid.grab());
    }
}
BENCHMARK(BM_FillGridAndFirstPaint)->Unit(benchmark::kMillisecond);

std::vector<double> rateColumn(const QueryResult& result)
{
    std::vector<double> values;
    for (const QVariantList& row : result.rows)
        values.push_back(row.at(4).toDouble());
    return values;
}

void BM_SortValues_StdSort(benchmark::State& state)
{
    TestDatabase& fixture = summaryDatabase();
    Database db = fixture.open();
    const std::vector<double> values = rateColumn(*db.query(SummaryQuery));
    for (auto _ : state) {
        std::vector<double> copy = values;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SortValues_StdSort)->Unit(benchmark::kMillisecond);

void BM_SortGridByHeader(benchmark::State& state)
{
    TestDatabase& fixture = summaryDatabase();
    Database db = fixture.open();
    ResultGrid grid;
    fillResultGrid(&grid, *db.query(SummaryQuery));
    for (auto _ : state) {
        grid.resultModel()->sortRows(5, Qt::AscendingOrder);
        state.PauseTiming();
        grid.resultModel()->sortRows(0, Qt::AscendingOrder); // back to the unsorted order
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortGridByHeader)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
