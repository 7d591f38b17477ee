// Importing a statement of 10,000 rows (9,200 purchases with confirmed shares and 800 sales over 20 funds
// with a year of history each) into an empty ledger: the file read, every record checked against the
// ledger as it stood on its day and everything stored in one transaction, against the same records,
// already read, stored with bare prepared statements through the C API; checkAndStoreRead shows what the
// import takes once the file is read. The ledger is emptied untimed before each run. The target is at most
// three times the bare insert.

#include "FundHistoryStore.h"
#include "LedgerImport.h"
#include "StatementReading.h"
#include "TestDatabase.h"

#include <sqlcipher/sqlite3.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int FundCount = 20;
constexpr int RowCount = 10000;
const QDate FirstDay(2023, 1, 2);
const QDate Today(2024, 3, 8);

QString fundCode(int i)
{
    return QStringLiteral("%1").arg(200000 + i);
}

// The weekdays of a year from FirstDay.
const QList<QDate>& tradingDays()
{
    static const QList<QDate> days = [] {
        QList<QDate> weekdays;
        for (QDate day = FirstDay; day < FirstDay.addYears(1); day = day.addDays(1)) {
            if (day.dayOfWeek() <= 5)
                weekdays.append(day);
        }
        return weekdays;
    }();
    return days;
}

double unitValue(int fund, int dayIndex)
{
    return 1.0 + fund * 0.05 + dayIndex * 0.001;
}

// The statement in the import's own columns: each fund bought on every day of its rows, one row in ten
// after the first few thousand a sale of a share of an earlier purchase.
QByteArray statementBytes()
{
    QByteArray text = ownExportHeader().join(QLatin1Char(',')).toUtf8() + '\n';
    const QList<QDate>& days = tradingDays();
    for (int i = 0; i < RowCount; ++i) {
        const int fund = i % FundCount;
        const int dayIndex = (i / FundCount) % int(days.size());
        const QString date = days.at(dayIndex).toString(Qt::ISODate);
        const double value = unitValue(fund, dayIndex);
        if (i % 10 == 9 && i >= 2000) {
            text += QStringLiteral("%1,%2,基金%3,赎回,%4,1.00,%5,,0\n")
                        .arg(date, fundCode(fund))
                        .arg(fund)
                        .arg(QString::number(value, 'f', 2), QString::number(value, 'f', 4))
                        .toUtf8();
        } else {
            const double amount = 1000 + i % 7;
            text += QStringLiteral("%1,%2,基金%3,申购,%4,%5,%6,,0\n")
                        .arg(date, fundCode(fund))
                        .arg(fund)
                        .arg(QString::number(amount, 'f', 2), QString::number(amount / value, 'f', 2),
                             QString::number(value, 'f', 4))
                        .toUtf8();
        }
    }
    return text;
}

TestDatabase& benchDatabase()
{
    static TestDatabase fixture;
    static bool filled = false;
    if (filled)
        return fixture;
    Database db = fixture.open();
    FundHistoryStore store(db);
    const QList<QDate>& days = tradingDays();
    for (int fund = 0; fund < FundCount; ++fund) {
        db.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue, leibie, fengbi) values (?,?,?,1,2)"),
                {fundCode(fund), QStringLiteral("基金%1").arg(fund), unitValue(fund, int(days.size()))});
        NetValueHistory history;
        for (int d = 0; d < days.size(); ++d)
            history.append({days.at(d), unitValue(fund, d), std::nullopt, 0, 0});
        if (!store.replace(fundCode(fund), history, QDateTime(Today, QTime(18, 0))))
            qFatal("history: %s", qPrintable(store.errorString()));
    }
    filled = true;
    return fixture;
}

void emptyLedger(Database& db)
{
    if (!db.execScript(QStringLiteral("delete from goumaib; delete from goumaifene; delete from maichub;")))
        qFatal("empty: %s", qPrintable(db.errorString()));
}

void importStatement(benchmark::State& state)
{
    const QByteArray bytes = statementBytes();
    Database db = benchDatabase().open();
    for (auto _ : state) {
        state.PauseTiming();
        emptyLedger(db);
        state.ResumeTiming();
        const StatementResult read = readStatement(bytes);
        if (!read.reading) {
            state.SkipWithError(qPrintable(read.error));
            break;
        }
        LedgerImport import(db, Today);
        const auto outcome = import.import(*read.reading, false);
        if (!outcome || !outcome->stored || outcome->recordCount() != RowCount) {
            state.SkipWithError("the statement was not imported whole");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(importStatement)->Unit(benchmark::kMillisecond);

// The same without reading the file: what checking against the ledger and storing take on their own.
void checkAndStoreRead(benchmark::State& state)
{
    const StatementResult read = readStatement(statementBytes());
    if (!read.reading) {
        state.SkipWithError(qPrintable(read.error));
        return;
    }
    Database db = benchDatabase().open();
    for (auto _ : state) {
        state.PauseTiming();
        emptyLedger(db);
        state.ResumeTiming();
        LedgerImport import(db, Today);
        const auto outcome = import.import(*read.reading, false);
        if (!outcome || !outcome->stored || outcome->recordCount() != RowCount) {
            state.SkipWithError("the statement was not imported whole");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(checkAndStoreRead)->Unit(benchmark::kMillisecond);

// ---- the same records stored with bare prepared statements ----

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    return statement;
}

void step(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        qFatal("step: %s", sqlite3_errmsg(db));
    sqlite3_reset(statement);
}

void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void storeRaw(sqlite3* db, const QList<ImportedRecord>& records)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* purchase = prepare(db, "insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                         "goujinzhi, shujinzhi, shouyi) values (?,?,?,?,0,0,?,0,0)");
    sqlite3_stmt* shares = prepare(db, "insert into goumaifene (goumai, fene) values (?,?)");
    sqlite3_stmt* sale = prepare(db, "insert into maichub (code, riqi, fene, shuhuifei) values (?,?,?,0)");
    for (const ImportedRecord& record : records) {
        const QByteArray code = record.code.toUtf8();
        if (record.kind == RecordKind::Sale) {
            bindText(sale, 1, code);
            bindText(sale, 2, record.date.toString(Qt::ISODate).toUtf8());
            sqlite3_bind_double(sale, 3, *record.shares);
            step(db, sale);
            continue;
        }
        bindText(purchase, 1, record.date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8());
        bindText(purchase, 2, code);
        bindText(purchase, 3, record.name.toUtf8());
        sqlite3_bind_double(purchase, 4, *record.amount);
        sqlite3_bind_double(purchase, 5, *record.unitValue);
        step(db, purchase);
        sqlite3_bind_int64(shares, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_double(shares, 2, *record.shares);
        step(db, shares);
    }
    sqlite3_finalize(purchase);
    sqlite3_finalize(shares);
    sqlite3_finalize(sale);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("commit: %s", sqlite3_errmsg(db));
}

void storeWithBareStatements(benchmark::State& state)
{
    const StatementResult read = readStatement(statementBytes());
    if (!read.reading || read.reading->records.size() != RowCount) {
        state.SkipWithError("the statement was not read whole");
        return;
    }
    Database db = benchDatabase().open();
    for (auto _ : state) {
        state.PauseTiming();
        emptyLedger(db);
        state.ResumeTiming();
        storeRaw(db.handle(), read.reading->records);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(storeWithBareStatements)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
