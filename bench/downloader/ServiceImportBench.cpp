// Importing a ranking service answer of 20,000 open-end funds in six type lists, end to end once the
// bytes have arrived: decode and read every list, read every fund record, merge the lists, then the one
// write transaction (delete, insert every row, stamp, commit). The baseline is the least any reader of
// those answers must do: split the same text into records and fields and insert the same rows through
// the C API with one prepared statement in one transaction.
//
// Run ServiceImport alone to read its peak memory: --benchmark_filter=ServiceImport.

#include "Database.h"
#include "PeakMemory.h"
#include "ServiceAnswers.h"
#include "ServiceLists.h"
#include "ServiceRequest.h"
#include "SummaryWriter.h"
#include "TestDatabase.h"

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

#include <charconv>
#include <string_view>
#include <vector>

namespace {

// Funds of gp, zs, hh, qdii, fof and zq, roughly as the service lists them.
constexpr int FundsOfType[] = {2000, 2500, 8000, 500, 1000, 6000};
constexpr int AllFunds = 20000;

const QList<QByteArray>& answers()
{
    static const QList<QByteArray> generated = [] {
        QList<QByteArray> lists;
        int first = 1;
        for (const int funds : FundsOfType) {
            lists.append(ServiceAnswers::answerOf(funds, first));
            first += funds;
        }
        return lists;
    }();
    return generated;
}

void report(benchmark::State& state, int funds)
{
    if (funds != AllFunds)
        state.SkipWithError("the import did not read every fund");
    state.counters["funds"] = funds;
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void ServiceImport(benchmark::State& state)
{
    TestDatabase database;
    Database db = database.open();
    int funds = 0;
    for (auto _ : state) {
        QList<QList<ServiceFund>> lists;
        for (const QByteArray& answer : answers())
            lists.append(readServiceListPage(answer, "text/plain; charset=utf-8").funds);
        const SummaryRows rows{mergeServiceLists(lists), QList<FundSummaryRow>()};
        SummaryWriter writer(db);
        funds = writer.write(rows, QDateTime::currentDateTime()) == SummaryWriter::Result::Written ? rows.count() : 0;
    }
    report(state, funds);
}

// Each record between the quotes of datas, split at its commas; no escapes, no checks.
void insertSplit(sqlite3_stmt* insert, std::string_view answer, int category, int& funds)
{
    const std::size_t list = answer.find("datas:[");
    const std::size_t end = answer.find(']', list);
    std::size_t at = answer.find('"', list);
    while (at < end) {
        const std::size_t close = answer.find('"', at + 1);
        const std::string_view record = answer.substr(at + 1, close - at - 1);
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (std::size_t comma = record.find(','); comma != std::string_view::npos; comma = record.find(',', start)) {
            fields.push_back(record.substr(start, comma - start));
            start = comma + 1;
        }
        fields.push_back(record.substr(start));
        sqlite3_bind_text(insert, 1, fields[0].data(), int(fields[0].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, fields[1].data(), int(fields[1].size()), SQLITE_STATIC);
        int index = 3;
        for (const int field : {4, 14, 7, 8, 9, 10, 11, 12, 13, 15}) {
            double value = 0;
            std::from_chars(fields[field].data(), fields[field].data() + fields[field].size(), value);
            sqlite3_bind_double(insert, index++, value);
        }
        sqlite3_bind_int(insert, index, category);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        ++funds;
        at = answer.find('"', close + 1);
    }
}

void SplitAndBulkInsert(benchmark::State& state)
{
    TestDatabase database;
    Database db = database.open();
    int funds = 0;
    for (auto _ : state) {
        funds = 0;
        sqlite3_exec(db.handle(), "BEGIN IMMEDIATE; delete from newguizongb", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db.handle(),
            "insert into newguizongb(code, name, unitvalue, jinnianrate, zhourate, yuerate, sanyuerate, "
            "liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, xiapu, leibie, fengbi) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,0,0,?,2)",
            -1, &insert, nullptr);
        for (qsizetype t = 0; t < answers().size(); ++t) {
            const QByteArray& answer = answers().at(t);
            insertSplit(insert, std::string_view(answer.constData(), std::size_t(answer.size())),
                        serviceFundTypes().at(t).category, funds);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db.handle(), "update banben set jijinshuju='2026-12-13 00:00:00'; COMMIT", nullptr, nullptr,
                     nullptr);
    }
    report(state, funds);
}

} // namespace

BENCHMARK(ServiceImport)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(SplitAndBulkInsert)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
