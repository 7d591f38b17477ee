// Importing a synthetic open-end page of 20,000 funds in 60 sections and a closed-end page of 500
// funds, both in GBK, end to end (decode, parse, find the table, check headers, classify headings,
// insert in one transaction, commit), against the least any reader of those pages must do: gumbo's
// parse of the same bytes plus a bulk insert of the same rows through the C API in one transaction
// with one prepared statement.
//
// Run the import alone to read its peak memory: --benchmark_filter=Import.

#include "HeadingClassifier.h"
#include "PageDecoder.h"
#include "RankingImport.h"
#include "RankingPage.h"
#include "RankingPages.h"
#include "RankingText.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <sys/resource.h>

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

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void Import(benchmark::State& state)
{
    TestDatabase database;
    Database db = database.open();
    ScriptedPrompt prompt;
    int funds = 0;
    for (auto _ : state) {
        HeadingClassifier classifier(db, prompt);
        RankingImport import(db, prompt, classifier);
        db.transaction();
        funds = import.run(RankingLayout::openEnd(), {pages().openEnd, "text/html", {}}).count +
                import.run(RankingLayout::closedEnd(), {pages().closedEnd, "text/html", {}}).count;
        db.commit();
    }
    if (funds != OpenEndFunds + ClosedEndFunds || !prompt.shown.isEmpty())
        state.SkipWithError("the import did not read every fund");
    state.counters["funds"] = funds;
    state.counters["peak_rss_MB"] = peakMegabytes();
}

// The rows the import writes, read once outside the timing so that the baseline pays only for the
// insert itself.
struct RawRow {
    QList<QByteArray> texts;
    QList<double> numbers;
};

QList<RawRow> rawRows(const QByteArray& body, const RankingLayout& layout)
{
    QList<RawRow> rows;
    const TableRows table = *readRankingPage(decodePage(body)).rankingTable;
    for (const QStringList& cells : table) {
        if (cells.size() < layout.minimumCells())
            continue;
        RawRow row;
        for (const RankingLayout::Cell& cell : layout.cells) {
            if (cell.kind == RankingLayout::Kind::Text)
                row.texts.append(cells.at(cell.index).toUtf8());
            else
                row.numbers.append(lenientNumber(cells.at(cell.index)));
        }
        rows.append(row);
    }
    return rows;
}

void insertRaw(sqlite3* db, const RankingLayout& layout, const QList<RawRow>& rows)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, layout.insertSql.toUtf8().constData(), -1, &insert, nullptr);
    for (const RawRow& row : rows) {
        int index = 1;
        for (const QByteArray& text : row.texts)
            sqlite3_bind_text(insert, index++, text.constData(), int(text.size()), SQLITE_STATIC);
        for (const double number : row.numbers)
            sqlite3_bind_double(insert, index++, number);
        sqlite3_bind_int(insert, index++, 1);
        sqlite3_bind_int(insert, index, layout.fengbi);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

void GumboParseAndBulkInsert(benchmark::State& state)
{
    TestDatabase database;
    Database db = database.open();
    const QList<RawRow> openRows = rawRows(pages().openEnd, RankingLayout::openEnd());
    const QList<RawRow> closedRows = rawRows(pages().closedEnd, RankingLayout::closedEnd());
    for (auto _ : state) {
        for (const QByteArray* page : {&pages().openEnd, &pages().closedEnd}) {
            GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page->constData(), size_t(page->size()));
            benchmark::DoNotOptimize(output->root);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
        }
        sqlite3_exec(db.handle(), "BEGIN IMMEDIATE; delete from newguizongb", nullptr, nullptr, nullptr);
        insertRaw(db.handle(), RankingLayout::openEnd(), openRows);
        insertRaw(db.handle(), RankingLayout::closedEnd(), closedRows);
        sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["funds"] = double(openRows.size() + closedRows.size());
    state.counters["peak_rss_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(Import)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(GumboParseAndBulkInsert)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
