#pragma once

#include "NetValueHistory.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// A fund's place within its category for one period, as the 4433 screening counts it.
struct CategoryRank {
    qint64 place = 0; // 1 is the best
    qint64 count = 0; // funds in the category
};

// One record of the purchased-funds list (goumaib) as the ledger reads it.
struct PurchaseEntry {
    qint64 id = 0; // the record's rowid
    QDate date;    // invalid when the stored text is no date
    QString code;
    QString name;
    double amount = 0;
    double subscriptionFee = 0; // percent
    double redemptionFee = 0;   // percent
    // The value the user stored with the purchase (goujinzhi); nullopt when it is 0 or no number.
    std::optional<double> recordedValue;
    // The shares a platform confirmed (goumaifene); nullopt: worked out from the unit value.
    std::optional<double> recordedShares;
};

// What the fund summary says about a held fund today.
struct SummaryFigures {
    // nullopt when the summary has no positive unit value for the fund.
    std::optional<double> unitValue;
    // nullopt when the fund has no category or no figure for the period.
    std::optional<CategoryRank> oneYearRank;
    std::optional<CategoryRank> threeMonthRank;
    // Whether the fund belongs to a category the 4433 screening ranks.
    bool hasCategory = false;
};

// A sale of a held fund (maichub).
struct SaleEntry {
    qint64 id = 0;
    QString code;
    QDate date;
    // nullopt: every share held that day ("全部").
    std::optional<double> shares;
    double redemptionFee = 0; // percent
};

// A payout that a statement recorded and the fund's history lacks (fenhongjilu). On a day the history has a
// payout of its own it counts for nothing: the history's is the same payout.
struct RecordedPayout {
    qint64 id = 0;
    QString code;
    QDate date;
    double amount = 0; // yuan paid out for all shares held
    // The new shares of a reinvested payout as confirmed; nullopt: at the day's unit value when the fund
    // reinvests, else cash.
    std::optional<double> shares;
};

// How often a regular-investment plan buys; the numbers are those stored in dingtoub.zhouqi.
enum class PlanFrequency { Weekly = 1, EveryTwoWeeks = 2, Monthly = 3 };

// A regular-investment plan ("定投", dingtoub) and the days of it the user skipped.
struct PlanEntry {
    qint64 id = 0;
    QString code;
    QString name;
    double amount = 0;
    PlanFrequency frequency = PlanFrequency::Monthly;
    // The weekday (1 Monday to 7 Sunday) of a weekly plan, the day of the month (1 to 31) of a monthly one.
    int day = 1;
    QDate start;
    QDate end;                  // invalid: no end
    double subscriptionFee = 0; // percent
    double redemptionFee = 0;   // percent
    // Plan days (before moving to a trading day) that buy nothing.
    QSet<QDate> skipped;
};

// Everything the holdings are valued from, read from the database; valuing needs no query.
struct LedgerRecords {
    // The day of the summary's latest download, invalid when unknown.
    QDate dataDate;
    // Newest purchase first, records of one date in the order they were added.
    QList<PurchaseEntry> purchases;
    // By fund code; only funds the summary lists.
    QHash<QString, SummaryFigures> summary;
    QList<SaleEntry> sales;
    QList<RecordedPayout> recordedPayouts;
    QList<PlanEntry> plans;
    // The stored history of every held fund with its payouts and splits; a fund without one is missing.
    QHash<QString, NetValueHistory> histories;
    // Why a fund's history could not be had, when fetching it failed; shown in its rows.
    QHash<QString, QString> historyProblems;
    // Funds whose payouts buy new shares ("红利再投资"); the others take them in cash.
    QSet<QString> reinvested;
};
