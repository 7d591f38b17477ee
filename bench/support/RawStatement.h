#pragma once

#include "SqlStatement.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <vector>

// Runs a statement as bare SQLite would: prepare, bind, step through every row and read every value as
// the grids need it, optionally keeping the first column of each row. Ends the benchmark program when the
// statement fails.
inline void runRaw(sqlite3* db, const SqlStatement& statement, std::vector<double>* firstColumn = nullptr)
{
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    for (int i = 0; i < statement.parameters.size(); ++i) {
        const QVariant& value = statement.parameters.at(i);
        if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(raw, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(raw, i + 1, value.toDouble());
        } else {
            sqlite3_bind_int64(raw, i + 1, value.toLongLong());
        }
    }
    const int columns = sqlite3_column_count(raw);
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(raw, c) == SQLITE_FLOAT)
                benchmark::DoNotOptimize(sqlite3_column_double(raw, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_text(raw, c));
        }
        if (firstColumn)
            firstColumn->push_back(sqlite3_column_double(raw, 0));
    }
    if (status != SQLITE_DONE)
        qFatal("step: %s", sqlite3_errmsg(db));
    sqlite3_finalize(raw);
}
