#pragma once

#include "LedgerRecords.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One lot: a purchase record or one purchase of a regular-investment plan, followed through the sales,
// payouts and splits of its fund and valued at the fund's latest unit value.
struct Holding {
    qint64 purchaseId = 0;        // the goumaib rowid; 0 for a plan's purchase
    std::optional<qint64> planId; // the plan of a "定投" purchase
    // The plan's day of that purchase, before moving to a trading day; invalid on the one row of a plan
    // whose purchases cannot be worked out (no history), which is no purchase to skip.
    QDate planDay;
    QString code;
    QString name;
    QDate purchaseDate; // the trading day bought at (a plan's day moves to the next one)
    double amount = 0;
    // The unit value the shares were bought at: the history's, or the purchase record's when no history
    // can be had; nullopt when neither is known.
    std::optional<double> buyValue;
    // Shares held now; nullopt when no shares can be worked out.
    std::optional<double> shares;
    // Shares the purchase bought, before sales, payouts and splits; nullopt when no shares can be worked out.
    std::optional<double> boughtShares;
    // The part of the amount paid for the shares still held.
    std::optional<double> costHeld;
    // The fund's latest unit value and its own date; nullopt when neither the summary nor the history has one.
    std::optional<double> unitValue;
    QDate valueDate;
    // The rest is known only when shares and unit value are: after the lot's redemption fee.
    std::optional<double> marketValue;
    double cashReceived = 0;   // cash payouts of the lot's shares
    double realisedProfit = 0; // of its shares sold: proceeds after the fee less their cost
    std::optional<double> unrealisedProfit;
    std::optional<double> profit;        // realised + unrealised + cash received
    std::optional<double> profitPercent; // of the amount; also nullopt for an amount of 0
    qint64 daysHeld = 0;
    std::optional<double> yearlyRate; // XIRR as a fraction (0.1 is 10 %)
    // nullopt when the fund has no category or no figure for the period.
    std::optional<CategoryRank> oneYearRank;
    std::optional<CategoryRank> threeMonthRank;
    // Why the lot is valued from the purchase record, or not at all; empty when all is known.
    QString note;
    // Why a rank is missing (the summary lacks the fund, its category or the period's figure); empty when
    // both ranks are known.
    QString unrankedReason;

    // Whether the purchase counts in the sums: it has a market value.
    bool isValued() const { return marketValue.has_value(); }
    bool isPlanPurchase() const { return planId.has_value(); }
};

// Sums over valued lots and the XIRR of them together.
struct HoldingsSum {
    QString code; // empty for the sum of all funds
    QString name;
    int purchaseCount = 0;
    // For one fund only: its shares together and its unit value.
    std::optional<double> shares;
    std::optional<double> unitValue;
    double invested = 0;
    double costHeld = 0;
    double marketValue = 0;
    double cashReceived = 0;
    double realisedProfit = 0;
    double unrealisedProfit = 0;
    double profit = 0;
    std::optional<double> profitPercent;
    std::optional<double> yearlyRate;
};

// A sale, payout or split of a held fund, for the list of transactions.
struct LedgerEvent {
    enum class Kind { Sale, CashPayout, ReinvestedPayout, Split };
    Kind kind = Kind::Sale;
    qint64 saleId = 0;   // for a sale
    qint64 payoutId = 0; // for a recorded payout (RecordedPayout::id); 0 for the history's
    QDate date;          // the trading day
    QString code;
    QString name;
    std::optional<double> shares;    // sold; held on the payout day; held after the split
    std::optional<double> unitValue; // of the day
    std::optional<double> perShare;  // cash per share of a payout, new shares per share of a split
    std::optional<double> amount;    // proceeds after the fee; cash paid out (or reinvested)
    std::optional<double> realisedProfit;
    // Why a sale was not booked (more shares than held, no unit value, ...); empty when it was.
    QString problem;
};

struct HoldingsView {
    // The date of the summary's unit values (the last download), invalid when unknown.
    QDate dataDate;
    // Newest purchase first, records of one date in the order added.
    QList<Holding> purchases;
    // One per fund with more than one valued purchase, in the order the fund first appears.
    QList<HoldingsSum> funds;
    HoldingsSum total;
    // Sales, payouts and splits of the held funds, newest first.
    QList<LedgerEvent> events;
};

// Values every lot: shares bought at the unit value of the trading day (from the fund's history; the
// purchase record's value only when no history can be had), sales taking shares first in, first out,
// payouts paid in cash or reinvested at the day's unit value, splits multiplying the shares; market
// value at the fund's latest unit value after the lot's redemption fee, profit, days held, the yearly
// rate as XIRR of the real cash flows up to the unit value's date (today when it has none or a later
// one), and the fund's rank within its category.
// Pure: reads nothing but its arguments.
HoldingsView valueHoldings(const LedgerRecords& records, const QDate& today);

// The sales, payouts and splits as valueHoldings books them (a refused one with its problem), in no particular
// order, without valuing the lots: for checking records against the ledger. Pure.
QList<LedgerEvent> bookedEvents(const LedgerRecords& records, const QDate& today);

// The plan's days from its start to its end or today, skipped days included, before moving to trading days.
QList<QDate> planDays(const PlanEntry& plan, const QDate& today);

// Why the sale cannot be booked given the records (a Chinese message), nullopt when it can.
std::optional<QString> saleRefusal(const LedgerRecords& records, const SaleEntry& sale, const QDate& today);
