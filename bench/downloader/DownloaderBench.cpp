// A download run of a synthetic open-end page of 20,000 funds in 60 sections and a closed-end page of
// 500 funds, both in GBK, in its two phases: reading (decode, parse, find the table, check headers,
// classify headings) with no transaction open, then the one write transaction (delete, insert every
// row, stamp, commit). WriteSummary is how long the write lock is held; WholeRun is the whole run
// without the network. The baseline is the least any reader of those pages must do: gumbo's parse of
// the same bytes plus a bulk insert of the same rows through the C API in one transaction.
//
// ReaderDuringWrite runs the weighted screening's kind of query over and over on a second connection
// while the summary is written, in the rollback journal (0) and in WAL mode (1), and reports the
// longest query and the milliseconds per write that the reader spent waiting for the writer's lock.
//
// Run PageAtBodyCap alone to read the peak memory of a page as large as the fetcher accepts:
// --benchmark_filter=PageAtBodyCap.

#include "Database.h"
#include "PeakMemory.h"
#include "HeadingClassifier.h"
#include "PageFetcher.h"
#include "PageRows.h"
#include "RankingPages.h"
#include "RankingReader.h"
#include "ScriptedPrompt.h"
#include "SummaryWriter.h"
#include "TestDatabase.h"

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>


namespace {

constexpr int OpenEndFunds = 20000;
constexpr int Sections = 60;
constexpr int ClosedEndFunds = 500;

struct Pages {
    QByteArray openEnd = RankingPages::openEndPage(OpenEndFunds, Sections);
    QByteArray closedEnd = RankingPages::closedEndPage(ClosedEndFunds);
};

const Pages& pages()
{
    static const Pages generated;
    return generated;
}

// Phase one of a run: both pages read into rows, headings classified on the connection.
SummaryRows readPages(Database& db, Prompt& prompt)
{
    HeadingClassifier classifier(db, prompt);
    RankingReader reader(prompt, classifier);
    SummaryRows rows{QList<FundSummaryRow>(), QList<FundSummaryRow>()};
    reader.read(RankingLayout::openEnd(), readPageRows(RankingLayout::openEnd(), {pages().openEnd, "text/html", {}}),
                *rows.openEnd);
    reader.read(RankingLayout::closedEnd(),
                readPageRows(RankingLayout::closedEnd(), {pages().closedEnd, "text/html", {}}), *rows.closedEnd);
    return rows;
}

void checkFunds(benchmark::State& state, int funds, const ScriptedPrompt& prompt)
{
    if (funds != OpenEndFunds + ClosedEndFunds || !prompt.shown.isEmpty())
        state.SkipWithError("the run did not read every fund");
    state.counters["funds"] = funds;
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void WholeRun(benchmark::State& state)
{
    TestDatabase database;
    Database db = database.open();
    ScriptedPrompt prompt;
    int funds = 0;
    for (auto _ : state) {
        const SummaryRows rows = readPages(db, prompt);
        SummaryWriter writer(db);
        funds = writer.write(rows, QDateTime::currentDateTime()) == SummaryWriter::Result::Written ? rows.count() : 0;
    }
    checkFunds(state, funds, prompt);
}

void WriteSummary(benchmark::State& state)
{
    TestDatabase database;
    Database db = database.open();
    ScriptedPrompt prompt;
    const SummaryRows rows = readPages(db, prompt);
    int funds = 0;
    for (auto _ : state) {
        SummaryWriter writer(db);
        funds = writer.write(rows, QDateTime::currentDateTime()) == SummaryWriter::Result::Written ? rows.count() : 0;
    }
    checkFunds(state, funds, prompt);
}

void insertRaw(sqlite3* db, const QList<FundSummaryRow>& rows)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into newguizongb(code, name, xianping, xiapuping, unitvalue, jinnianrate, zhourate, "
                       "yuerate, sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, "
                       "xiapu, leibie, fengbi) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (const FundSummaryRow& row : rows) {
        int index = 1;
        for (const QString& text :
             {row.code, row.name, row.xianping.value_or(QString()), row.xiapuping.value_or(QString())}) {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(insert, index++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        for (const double number :
             {row.unitvalue, row.jinnianrate, row.zhourate, row.yuerate, row.sanyuerate, row.liuyuerate, row.yinianrate,
              row.ernianrate, row.sannianrate, row.zongrate, row.fongxian, row.xiapu})
            sqlite3_bind_double(insert, index++, number);
        sqlite3_bind_int(insert, index++, row.leibie);
        sqlite3_bind_int(insert, index, row.fengbi);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

void GumboParseAndBulkInsert(benchmark::State& state)
{
    TestDatabase database;
    Database db = database.open();
    ScriptedPrompt prompt;
    const SummaryRows rows = readPages(db, prompt);
    for (auto _ : state) {
        for (const QByteArray* page : {&pages().openEnd, &pages().closedEnd}) {
            GumboOutput* output =
                gumbo_parse_with_options(&kGumboDefaultOptions, page->constData(), size_t(page->size()));
            benchmark::DoNotOptimize(output->root);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
        }
        sqlite3_exec(db.handle(), "BEGIN IMMEDIATE; delete from newguizongb", nullptr, nullptr, nullptr);
        insertRaw(db.handle(), *rows.openEnd);
        insertRaw(db.handle(), *rows.closedEnd);
        sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["funds"] = rows.count();
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void ReaderDuringWrite(benchmark::State& state)
{
    TestDatabase database;
    const bool wal = state.range(0) == 1;
    if (wal && !database.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        state.SkipWithError("no WAL");
    Database db = database.open();
    ScriptedPrompt prompt;
    const SummaryRows rows = readPages(db, prompt);
    SummaryWriter(db).write(rows, QDateTime::currentDateTime());
    Database reader = database.open();
    // Counts the milliseconds the reader waits for the writer's lock, in place of the busy timeout.
    int waitedMs = 0;
    sqlite3_busy_handler(
        reader.handle(),
        [](void* waited, int) {
            ++*static_cast<int*>(waited);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        },
        &waitedMs);
    const QString ranking =
        QStringLiteral("select code, name, zhourate*2+yuerate+yinianrate*0.5 as score from newguizongb where fengbi=2 "
                       "order by score desc limit 20");
    double longestMs = 0;
    int reads = 0;
    for (auto _ : state) {
        std::atomic_bool writing = true;
        std::thread writer([&db, &rows, &writing] {
            SummaryWriter(db).write(rows, QDateTime::currentDateTime());
            writing = false;
        });
        while (writing) {
            QElapsedTimer clock;
            clock.start();
            if (!reader.query(ranking))
                state.SkipWithError(qPrintable(reader.errorString()));
            longestMs = std::max(longestMs, clock.nsecsElapsed() / 1e6);
            ++reads;
        }
        writer.join();
    }
    state.counters["longest_read_ms"] = longestMs;
    state.counters["reads"] = reads;
    state.counters["lock_wait_ms_per_write"] = double(waitedMs) / double(state.iterations());
}

// An open-end page of as many funds as fit under the fetcher's size cap, read whole.
void PageAtBodyCap(benchmark::State& state)
{
    const qint64 perThousand = RankingPages::openEndPage(1000, Sections).size();
    int funds = int(1000 * PageFetcher::MaximumPageBytes / perThousand);
    QByteArray page = RankingPages::openEndPage(funds, Sections);
    while (page.size() > PageFetcher::MaximumPageBytes) {
        funds -= 100;
        page = RankingPages::openEndPage(funds, Sections);
    }
    const double before = peakMegabytes();
    qsizetype read = 0;
    for (auto _ : state)
        read = readPageRows(RankingLayout::openEnd(), {page, "text/html", {}}).entries.size();
    state.counters["page_MB"] = double(page.size()) / (1024 * 1024);
    state.counters["entries"] = double(read);
    state.counters["peak_rss_MB"] = peakMegabytes();
    state.counters["rss_before_MB"] = before;
}

} // namespace

BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(WriteSummary)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(GumboParseAndBulkInsert)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ReaderDuringWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PageAtBodyCap)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
