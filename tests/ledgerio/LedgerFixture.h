#pragma once

#include "FundHistoryStore.h"
#include "Holdings.h"
#include "LedgerReader.h"
#include "StatementReading.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <QTest>

// A fund database for importing into: three funds in the summary and the stored histories of two of them,
// 甲 (000001) paying 0.10 a share on 5 March 2024 and 乙 (000002) without payouts; 丙 (000003) has none.
// Today is 8 March 2024.
struct LedgerFixture {
    static inline const QString First = QStringLiteral("000001");
    static inline const QString Second = QStringLiteral("000002");
    static inline const QString Unlisted = QStringLiteral("000003");
    static inline const QDate Today{2024, 3, 8};

    static NetValuePoint day(const QDate& date, double unitValue, double payout = 0)
    {
        return {date, unitValue, std::nullopt, payout, 0};
    }

    // Fills a database with the funds and their histories; false when a statement failed.
    static bool fill(const TestDatabase& database)
    {
        const QString insert =
            QStringLiteral("insert into newguizongb (code, name, unitvalue, leibie, fengbi) values (?,?,?,1,2)");
        if (!database.exec(insert, {First, QStringLiteral("甲"), 1.05}) ||
            !database.exec(insert, {Second, QStringLiteral("乙"), 2.0}) ||
            !database.exec(insert, {Unlisted, QStringLiteral("丙"), 1.0}))
            return false;
        Database db = database.open();
        FundHistoryStore store(db);
        const QDateTime fetched(Today, QTime(18, 0));
        return store.replace(First,
                             {day(QDate(2024, 3, 1), 1.00), day(QDate(2024, 3, 4), 1.10),
                              day(QDate(2024, 3, 5), 1.00, 0.10), day(QDate(2024, 3, 6), 1.05)},
                             fetched) &&
               store.replace(Second,
                             {day(QDate(2024, 3, 1), 2.00), day(QDate(2024, 3, 4), 2.10), day(QDate(2024, 3, 5), 2.20),
                              day(QDate(2024, 3, 6), 2.00)},
                             fetched);
    }

    static ImportedRecord record(int line, const QDate& date, const QString& code, RecordKind kind,
                                 std::optional<double> amount, std::optional<double> shares = std::nullopt)
    {
        ImportedRecord record;
        record.line = line;
        record.date = date;
        record.code = code;
        record.kind = kind;
        record.amount = amount;
        record.shares = shares;
        return record;
    }

    static StatementReading reading(const QList<ImportedRecord>& records)
    {
        StatementReading reading;
        reading.kind = StatementKind::OwnExport;
        reading.records = records;
        return reading;
    }

    static int count(const TestDatabase& database, const QString& table)
    {
        return database.query(QStringLiteral("select count(*) from ") + table).value(0, 0).toInt();
    }

    // The rows of every table an import writes, to tell that nothing changed.
    static QList<QVariantList> ledgerRows(const TestDatabase& database)
    {
        QList<QVariantList> rows;
        for (const QString& sql :
             {QStringLiteral("select rowid, riqi, code, name, zongjine, shengoufei, goujinzhi from goumaib"),
              QStringLiteral("select * from goumaifene"), QStringLiteral("select * from maichub"),
              QStringLiteral("select * from fenhongjilu"), QStringLiteral("select * from fenhongfangshi")})
            rows.append(database.query(sql).rows);
        return rows;
    }

    // The holdings as "持仓收益" shows them, valued on Today.
    static HoldingsView holdings(const TestDatabase& database)
    {
        Database db = database.open();
        QString error;
        const auto records = readLedgerRecords(db, &error);
        if (!records)
            qWarning("%s", qPrintable(error));
        return records ? valueHoldings(*records, Today) : HoldingsView();
    }
};
