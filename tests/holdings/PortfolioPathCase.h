#pragma once

#include "FundHistoryStore.h"
#include "LedgerBook.h"
#include "LedgerRecords.h"
#include "NetValueHistory.h"
#include "TestDatabase.h"
#include "ValueText.h"

#include <QDate>

// A week of a hand-made history with a purchase, a second purchase, a payout, a sale and a purchase on a
// closed day, and a benchmark fund with a payout, a missing day and a split: the path's every point is
// worked out by hand where it is used.
namespace PortfolioPathCase {

inline const QString Code = QStringLiteral("000001");
inline const QString BenchmarkCode = QStringLiteral("510300");
inline const QDate Today(2024, 3, 11);

inline NetValuePoint day(int month, int dayOfMonth, double unitValue, double payout = 0, double split = 0,
                         bool trading = true)
{
    NetValuePoint point;
    point.date = QDate(2024, month, dayOfMonth);
    point.unitValue = unitValue;
    point.payoutPerShare = payout;
    point.splitRatio = split;
    point.tradingDay = trading;
    return point;
}

// Monday 4 March to Monday 11 March 2024; the Saturday's value is a closed day's.
inline NetValueHistory fundHistory()
{
    return {day(3, 4, 1.00), day(3, 5, 1.10), day(3, 6, 1.20, 0.10),
            day(3, 7, 1.00), day(3, 8, 1.05), day(3, 9, 1.05, 0, 0, false),
            day(3, 11, 1.08)};
}

// No value on Thursday 7 March; a payout of 0.20 on the 6th and a split of one share into two on the 11th.
inline NetValueHistory benchmarkHistory()
{
    return {day(3, 4, 2.00), day(3, 5, 2.20), day(3, 6, 2.00, 0.20), day(3, 8, 2.31), day(3, 11, 1.21, 0, 2.0)};
}

inline PurchaseEntry purchase(qint64 id, const QDate& date, double amount, double subscriptionFee)
{
    PurchaseEntry entry;
    entry.id = id;
    entry.date = date;
    entry.code = Code;
    entry.name = QStringLiteral("甲");
    entry.amount = amount;
    entry.subscriptionFee = subscriptionFee;
    return entry;
}

// 1000 at a fee of 1 % on the 4th (990 shares at 1.00), 1100 without a fee on the 5th (1000 shares at 1.10),
// 500 shares sold on the 7th at 1.00 with a redemption fee of 0.5 % (497.50), 540 on Saturday the 9th
// bought on Monday the 11th at 1.08 (500 shares); the payout of the 6th is cash.
inline LedgerRecords records()
{
    LedgerRecords records;
    records.purchases = {purchase(3, QDate(2024, 3, 9), 540, 0), purchase(2, QDate(2024, 3, 5), 1100, 0),
                         purchase(1, QDate(2024, 3, 4), 1000, 1)};
    SaleEntry sale;
    sale.id = 1;
    sale.code = Code;
    sale.date = QDate(2024, 3, 7);
    sale.shares = 500;
    sale.redemptionFee = 0.5;
    records.sales = {sale};
    records.histories.insert(Code, fundHistory());
    return records;
}

// Stores the records' purchases and sales and the histories as fetched just now, so that nothing is fetched.
inline bool store(const TestDatabase& database, const LedgerRecords& records,
                  const QHash<QString, NetValueHistory>& histories)
{
    Database db = database.open();
    FundHistoryStore historyStore(db);
    for (auto history = histories.cbegin(); history != histories.cend(); ++history) {
        if (!historyStore.replace(history.key(), history.value(), QDateTime::currentDateTime()))
            return false;
    }
    for (const PurchaseEntry& purchase : records.purchases) {
        if (!database.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                          "goujinzhi) values (?, ?, ?, ?, ?, ?, ?)"),
                           {recordDateTime(purchase.date.startOfDay()), purchase.code, purchase.name, purchase.amount,
                            purchase.subscriptionFee, purchase.redemptionFee, 0}))
            return false;
    }
    LedgerBook book(db);
    return std::all_of(records.sales.cbegin(), records.sales.cend(),
                       [&book](const SaleEntry& sale) { return book.addSale(sale).has_value(); });
}

// The week above with the benchmark's history stored beside the fund's.
inline bool storeWeek(const TestDatabase& database)
{
    return store(database, records(), {{Code, fundHistory()}, {BenchmarkCode, benchmarkHistory()}});
}

} // namespace PortfolioPathCase
