/*
 * Builds the ledger database once per process and turns its rows into per-fund inputs for the
 * plain benchmark versions. benchDatabase fills a static TestDatabase on its first call from a
 * fixed seed, so every run and every benchmark values the same rows; later calls return it
 * untouched. readRawFunds reads each table through prepared statements into a map of RawFund keyed
 * by fund code, with history days and values in parallel ascending vectors. It then builds the
 * lots, placing each purchase or plan day on the first history day on or after it through
 * firstOnOrAfter. Lots come out as the purchases newest first followed by the plan days, not in
 * day order, so callers stable-sort them before replaying.
 */
#pragma once

// The ledger both holdings benchmarks value: 2,000 purchases, 200 sales and 50 regular-investment plans over
// 30 funds with ten-year histories (payouts in cash and reinvested, splits), and its rows read plainly
// through the C API with prepared statements, for the plain versions of the arithmetic to start from.

#include "FundHistoryStore.h"
#include "PeakMemory.h"
#include "Rule4433.h"
#include "TestDatabase.h"
#include "ValueText.h"
#include "Xirr.h"

#include <sqlcipher/sqlite3.h>

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

// Only thirty funds, so each fund carries many lots; Today is a Friday, so the weekday histories
// end on it.
inline constexpr int FundCount = 30;
inline constexpr int PurchaseCount = 2000;
inline constexpr int SaleCount = 200;
inline constexpr int PlanCount = 50;
inline const QDate Today(2024, 6, 28);
// Ten years back, 2014-06-28; histories start here and purchases fall at most 2,999 days after it,
// well inside every history.
inline const QDate FirstDay = Today.addYears(-10);

inline QString fundCode(int i)
{
    // Codes run 100000 to 100029, so fund 0 is 100000 and the map's order by code follows i.
    return QStringLiteral("%1").arg(100000 + i);
}

// The static flag makes later calls, from any benchmark in the process, reuse the rows without
// writing them again.
inline TestDatabase& benchDatabase()
{
    static TestDatabase fixture;
    static bool filled = false;
    if (filled)
        return fixture;
    Database db = fixture.open();
    QRandomGenerator random(22);
    db.transaction();
    // The summary counts as downloaded the day before Today; rawLedger compares this with each
    // history's last day to choose the latest unit value.
    db.exec(QStringLiteral("update banben set jijinshuju=?"), {recordDateTime(Today.addDays(-1).startOfDay())});
    for (int i = 0; i < FundCount; ++i) {
        db.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue, yinianrate, sanyuerate, leibie, "
                               "fengbi) values (?, ?, ?, ?, ?, ?, ?)"),
                {fundCode(i), QStringLiteral("基金%1号").arg(i), 1.0 + random.bounded(100) / 100.0,
                 random.bounded(8000) / 100.0 - 30, random.bounded(4000) / 100.0 - 15, 1 + i % 3, 2});
    }
    db.commit();
    // Every weekday of ten years; a payout a year in most funds, a split in some.
    FundHistoryStore store(db);
    for (int i = 0; i < FundCount; ++i) {
        NetValueHistory history;
        double value = 1.0;
        int weekdays = 0;
        for (QDate day = FirstDay; day <= Today; day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            // Each weekday moves the value by (0..199 − 98) / 10000, from −0.98% to +1.01%, a
            // slight upward drift, never below 0.2.
            value = std::max(0.2, value * (1 + (int(random.bounded(200)) - 98) / 10000.0));
            NetValuePoint point{day, value, value};
            // The counter only advances when i % 5 != 0, since && skips it otherwise; funds 0, 5,
            // 10 and so on get no payouts, and the others pay 0.02 per share on weekdays 120, 370,
            // 620 and so on.
            if (i % 5 != 0 && ++weekdays % 250 == 120)
                point.payoutPerShare = 0.02;
            // With the counter stuck at zero for multiples of 5, only funds 7, 14, 21 and 28
            // split, on their 1,300th weekday; fund 0 neither pays out nor splits. The split
            // halves the value from that day on.
            if (i % 7 == 0 && weekdays == 1300) {
                point.splitRatio = 2.0;
                value /= 2;
                point.unitValue = value;
            }
            history.append(point);
        }
        store.replace(fundCode(i), history, Today.startOfDay());
    }
    db.transaction();
    // Purchase days may fall on weekends, and readRawFunds moves them to the next history day;
    // each buys 1,000 to 100,999 with a 1.5% subscription fee and a 0.5% redemption fee.
    for (int i = 0; i < PurchaseCount; ++i) {
        const int fund = int(random.bounded(FundCount));
        db.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, goujinzhi, "
                               "shujinzhi, shouyi) values (?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                {recordDateTime(FirstDay.addDays(int(random.bounded(3000))).startOfDay()), fundCode(fund),
                 QStringLiteral("基金%1号").arg(fund), 1000.0 + random.bounded(100000), 1.5, 0.5, 1.0});
    }
    // Small sales in the last year, which every fund bought earlier can serve.
    for (int i = 0; i < SaleCount; ++i)
        db.exec(QStringLiteral("insert into maichub (code, riqi, fene, shuhuifei) values (?, ?, ?, ?)"),
                {fundCode(int(random.bounded(FundCount))),
                 Today.addDays(-int(random.bounded(300))).toString(Qt::ISODate), 1.0 + random.bounded(20), 0.5});
    // One plan in five is weekly (zhouqi 1), and since i % 5 is then 0 it always runs on weekday
    // 1, Monday; the rest are monthly (zhouqi 3) on days 1 to 28. Every fourth plan ends 400 days
    // before Today, and the others stay open, which the reader runs to Today.
    for (int i = 0; i < PlanCount; ++i) {
        const bool weekly = i % 5 == 0;
        db.exec(QStringLiteral("insert into dingtoub (code, name, jine, zhouqi, ri, kaishi, jieshu, shengoufei, "
                               "shuhuifei) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {fundCode(i % FundCount), QStringLiteral("基金%1号").arg(i % FundCount), 500.0, weekly ? 1 : 3,
                 weekly ? 1 + i % 5 : 1 + i % 28, FirstDay.addDays(int(random.bounded(1800))).toString(Qt::ISODate),
                 i % 4 == 0 ? QVariant(Today.addDays(-400).toString(Qt::ISODate)) : QVariant(), 0.15, 0.5});
        // One skipped day per plan, naming plan i + 1 by id; it only removes a purchase when it
        // matches one of that plan's scheduled dates.
        db.exec(QStringLiteral("insert into dingtoutiaoguo (jihua, riqi) values (?, ?)"),
                {i + 1, Today.addDays(-int(random.bounded(1000))).toString(Qt::ISODate)});
    }
    // Funds 0, 3 and so on up to 27 reinvest payouts, ten in all; the others take them in cash.
    for (int i = 0; i < FundCount; i += 3)
        db.exec(QStringLiteral("insert into fenhongfangshi (code, zaitouzi) values (?, 1)"), {fundCode(i)});
    db.commit();
    filled = true;
    return fixture;
}

inline void reportPeakMemory(benchmark::State& state)
{
    // peakMegabytes times 1024 gives the counter in kilobytes.
    state.counters["peak_rss_kb"] = peakMegabytes() * 1024.0;
}

// ---- the rows read plainly over raw statements ----

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // A length of −1 lets SQLite read the statement up to its terminating NUL.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    return statement;
}

inline QString textOf(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

// A day as a number that orders as the days do.
inline qint64 dayNumber(const unsigned char* text)
{
    // Only the first ten characters are parsed, so plain ISO dates and date-and-time texts both
    // give the date's Julian day; a NULL column gives 0.
    return text ? QDate::fromString(QString::fromLatin1(reinterpret_cast<const char*>(text), 10), Qt::ISODate)
                      .toJulianDay()
                : 0;
}

// One bought lot as replayed: day is the trading day it landed on, cost the part of the amount not
// yet sold, cash the payouts received in cash, realised the gains of sales, and flows its dated
// cash, with the purchase negative and receipts positive.
struct RawLot {
    qint64 day = 0;
    double amount = 0;
    double redemptionFee = 0;
    double shares = 0;
    double cost = 0;
    double cash = 0;
    double realised = 0;
    QList<CashFlow> flows;
};

// A notes entry holds one day's payout per share and split ratio, either 0 when absent;
// summaryValue stays 0 for a fund the summary does not list.
struct RawFund {
    std::vector<qint64> days;
    std::vector<double> values;
    std::map<qint64, std::pair<double, double>> notes; // day: payout, split
    std::vector<RawLot> lots;
    std::vector<std::pair<qint64, std::pair<double, double>>> sales; // day: shares (0 all), fee
    bool reinvested = false;
    double summaryValue = 0;
};

inline size_t firstOnOrAfter(const RawFund& fund, qint64 day)
{
    // Gives days.size() when day is past the last history day; with days [Fri, Mon], a Saturday
    // gives index 1, Monday.
    return size_t(std::lower_bound(fund.days.begin(), fund.days.end(), day) - fund.days.begin());
}

// Every held fund with its history, payouts and splits, sales, reinvestment choice and summary value, and
// its lots bought: the purchases, then every plan day moved to its trading day; the ranks' category lists
// are read too. *dataDay is the summary's download day.
inline std::map<QString, RawFund> readRawFunds(sqlite3* db, qint64* dataDay)
{
    std::map<QString, RawFund> funds;
    // datetime() normalises the stored text; an empty banben leaves the column NULL and dataDay 0.
    sqlite3_stmt* date = prepare(db, "select datetime(jijinshuju) from banben");
    sqlite3_step(date);
    *dataDay = dayNumber(sqlite3_column_text(date, 0));
    sqlite3_finalize(date);

    struct Purchase {
        QString code;
        qint64 day;
        double amount, fee, redemptionFee;
    };
    std::vector<Purchase> purchases;
    // Newest first, then by rowid, as the view reads them, which leaves the lots out of day order
    // for the callers to sort.
    sqlite3_stmt* bought = prepare(db, "select rowid, riqi, code, zongjine, shengoufei, shuhuifei, goujinzhi FROM "
                                       "goumaib order by riqi desc,rowid asc");
    while (sqlite3_step(bought) == SQLITE_ROW)
        purchases.push_back({textOf(bought, 2), dayNumber(sqlite3_column_text(bought, 1)),
                             sqlite3_column_double(bought, 3), sqlite3_column_double(bought, 4),
                             sqlite3_column_double(bought, 5)});
    sqlite3_finalize(bought);

    struct Plan {
        qint64 id;
        QString code;
        double amount;
        // frequency 3 is monthly; any other value schedules every 7 days when it is 1 and every 14
        // days otherwise.
        int frequency, day;
        QDate start, end;
        double fee, redemptionFee;
    };
    std::vector<Plan> plans;
    sqlite3_stmt* planRows = prepare(
        db, "select id, code, jine, zhouqi, ri, kaishi, jieshu, shengoufei, shuhuifei from dingtoub order by id");
    while (sqlite3_step(planRows) == SQLITE_ROW) {
        // A NULL date, such as an open plan's jieshu, becomes an invalid QDate.
        const auto dayOf = [planRows](int column) {
            const auto* text = sqlite3_column_text(planRows, column);
            return text ? QDate::fromJulianDay(dayNumber(text)) : QDate();
        };
        plans.push_back({sqlite3_column_int64(planRows, 0), textOf(planRows, 1), sqlite3_column_double(planRows, 2),
                         sqlite3_column_int(planRows, 3), sqlite3_column_int(planRows, 4), dayOf(5), dayOf(6),
                         sqlite3_column_double(planRows, 7), sqlite3_column_double(planRows, 8)});
    }
    sqlite3_finalize(planRows);
    std::set<std::pair<qint64, qint64>> skipped;
    sqlite3_stmt* skips = prepare(db, "select jihua, riqi from dingtoutiaoguo");
    while (sqlite3_step(skips) == SQLITE_ROW)
        skipped.insert({sqlite3_column_int64(skips, 0), dayNumber(sqlite3_column_text(skips, 1))});
    sqlite3_finalize(skips);

    // operator[] creates an empty entry, so every purchased or planned fund gets its history read
    // even if none of its buys lands; the sales and reinvestment rows below also create entries
    // for funds never bought.
    for (const Purchase& purchase : purchases)
        funds[purchase.code];
    for (const Plan& plan : plans)
        funds[plan.code];
    sqlite3_stmt* sales = prepare(db, "select code, riqi, fene, shuhuifei from maichub order by riqi, id");
    while (sqlite3_step(sales) == SQLITE_ROW)
        funds[textOf(sales, 0)].sales.push_back({dayNumber(sqlite3_column_text(sales, 1)),
                                                 {sqlite3_column_double(sales, 2), sqlite3_column_double(sales, 3)}});
    sqlite3_finalize(sales);
    sqlite3_stmt* reinvested = prepare(db, "select code from fenhongfangshi where zaitouzi=1");
    while (sqlite3_step(reinvested) == SQLITE_ROW)
        funds[textOf(reinvested, 0)].reinvested = true;
    sqlite3_finalize(reinvested);

    // Prepared once and rebound for each fund; each is reset before the next bind, while utf8
    // outlives that fund's steps.
    sqlite3_stmt* history = prepare(db, "select riqi, unitvalue from jingzhib where code=? order by riqi");
    sqlite3_stmt* notes = prepare(db, "select riqi, leixing, shuzhi from fenhongb where code=?");
    sqlite3_stmt* summary =
        prepare(db, "select rowid, unitvalue, fengbi, leibie FROM newguizongb where code=? limit 1");
    std::set<int> categories;
    for (auto& [code, fund] : funds) {
        const QByteArray utf8 = code.toUtf8();
        sqlite3_bind_text(history, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        while (sqlite3_step(history) == SQLITE_ROW) {
            fund.days.push_back(dayNumber(sqlite3_column_text(history, 0)));
            fund.values.push_back(sqlite3_column_double(history, 1));
        }
        sqlite3_reset(history);
        sqlite3_bind_text(notes, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        while (sqlite3_step(notes) == SQLITE_ROW) {
            // leixing 1 stores a payout per share and any other type a split ratio; both may share
            // one day's entry.
            auto& note = fund.notes[dayNumber(sqlite3_column_text(notes, 0))];
            (sqlite3_column_int(notes, 1) == 1 ? note.first : note.second) = sqlite3_column_double(notes, 2);
        }
        sqlite3_reset(notes);
        sqlite3_bind_text(summary, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        if (sqlite3_step(summary) == SQLITE_ROW) {
            fund.summaryValue = sqlite3_column_double(summary, 1);
            // A closed fund (fengbi 1) goes to category 0, read as the closed-end list, and the
            // others by leibie; a fund missing from the summary adds no list.
            categories.insert(sqlite3_column_int(summary, 2) == 1 ? 0 : sqlite3_column_int(summary, 3));
        }
        sqlite3_reset(summary);
    }
    sqlite3_finalize(history);
    sqlite3_finalize(notes);
    sqlite3_finalize(summary);
    // The lists are read and discarded, so the plain versions make the same look-ups as the view's
    // ranks.
    for (const int category : categories) {
        const auto held = category == 0 ? Rule4433::Category::ClosedEnd : Rule4433::Category(category);
        for (const auto period : {Rule4433::Period::OneYear, Rule4433::Period::ThreeMonths}) {
            const QByteArray sql = Rule4433::rankingStatement(period, held).sql.toUtf8();
            sqlite3_stmt* ranking = prepare(db, sql.constData());
            while (sqlite3_step(ranking) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(ranking, 0));
                benchmark::DoNotOptimize(sqlite3_column_text(ranking, 1));
                benchmark::DoNotOptimize(sqlite3_column_double(ranking, 2));
            }
            sqlite3_finalize(ranking);
        }
    }

    // Lots: the purchases, then every plan day moved to its trading day.
    const auto buy = [](RawFund& fund, qint64 day, double amount, double fee, double redemptionFee) {
        const size_t at = firstOnOrAfter(fund, day);
        if (at == fund.days.size())
            return;
        RawLot lot;
        lot.day = fund.days[at];
        lot.amount = amount;
        lot.redemptionFee = redemptionFee;
        lot.shares = amount * (1 - fee / 100) / fund.values[at];
        lot.cost = amount;
        lot.flows.append({QDate::fromJulianDay(lot.day), -amount});
        fund.lots.push_back(std::move(lot));
    };
    for (const Purchase& purchase : purchases)
        buy(funds[purchase.code], purchase.day, purchase.amount, purchase.fee, purchase.redemptionFee);
    for (const Plan& plan : plans) {
        RawFund& fund = funds[plan.code];
        // An open plan runs to Today, and an ended one to its end or Today, whichever is earlier.
        const QDate last = plan.end.isValid() ? std::min(plan.end, Today) : Today;
        std::vector<QDate> planned;
        if (plan.frequency == 3) {
            // Walks month starts from the start's month; the day is clamped to the month's length,
            // so 31 becomes 28 in a common February, and dates before start or after last are
            // dropped.
            for (QDate month(plan.start.year(), plan.start.month(), 1); month <= last; month = month.addMonths(1)) {
                const QDate day(month.year(), month.month(), std::min(plan.day, month.daysInMonth()));
                if (day >= plan.start && day <= last)
                    planned.push_back(day);
            }
        } else {
            // The first date on or after start with weekday plan.day: a Wednesday (3) start with
            // plan.day 1 gives (1 − 3 + 7) % 7 = 5 days later, a Monday.
            for (QDate day = plan.start.addDays((plan.day - plan.start.dayOfWeek() + 7) % 7); day <= last;
                 day = day.addDays(plan.frequency == 1 ? 7 : 14))
                planned.push_back(day);
        }
        for (const QDate& day : planned) {
            // Skips match the scheduled date, not the trading day that buy moves it to.
            if (!skipped.count({plan.id, day.toJulianDay()}))
                buy(fund, day.toJulianDay(), plan.amount, plan.fee, plan.redemptionFee);
        }
    }
    return funds;
}
