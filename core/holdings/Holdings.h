#pragma once

#include "LedgerRecords.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One purchase record valued at the latest unit value of the fund summary.
struct Holding {
    qint64 purchaseId = 0;
    QString code;
    QString name;
    QDate purchaseDate;
    double amount = 0;
    // nullopt when the record's purchase-day value is 0, so no shares can be worked out.
    std::optional<double> shares;
    // nullopt when the summary does not list the fund or has no unit value for it.
    std::optional<double> unitValue;
    // The rest is known only when shares and unit value are: after the record's redemption fee.
    std::optional<double> marketValue;
    std::optional<double> profit;
    std::optional<double> profitPercent; // also nullopt for an amount of 0
    qint64 daysHeld = 0;
    std::optional<double> yearlyRate; // XIRR as a fraction (0.1 is 10 %)
    // nullopt when the fund has no category or no figure for the period.
    std::optional<CategoryRank> oneYearRank;
    std::optional<CategoryRank> threeMonthRank;

    // Whether the purchase counts in the sums: it has a market value.
    bool isValued() const { return marketValue.has_value(); }
};

// Sums over valued purchases and the XIRR of them together.
struct HoldingsSum {
    QString code; // empty for the sum of all funds
    QString name;
    int purchaseCount = 0;
    // For one fund only: its shares together and its unit value.
    std::optional<double> shares;
    std::optional<double> unitValue;
    double invested = 0;
    double marketValue = 0;
    double profit = 0;
    std::optional<double> profitPercent;
    std::optional<double> yearlyRate;
};

struct HoldingsView {
    // The date of the summary's unit values (the last download), invalid when unknown.
    QDate dataDate;
    // In the order of the purchases list: newest purchase first.
    QList<Holding> purchases;
    // One per fund with more than one valued purchase, in the order the fund first appears.
    QList<HoldingsSum> funds;
    HoldingsSum total;
};

// Values every purchase record at the fund summary's latest unit values: shares by the fee rule of the
// profit calculator, market value after the record's redemption fee, profit, days held, the yearly rate
// as XIRR up to today, and the fund's rank within its category. Pure: reads nothing but its arguments.
HoldingsView valueHoldings(const LedgerRecords& records, const QDate& today);

class Database;

// Reads the records (LedgerReader) and values them (valueHoldings).
class Holdings
{
public:
    explicit Holdings(Database& db) : m_db(db) {}

    // nullopt and errorString() when a query failed.
    std::optional<HoldingsView> compute(const QDate& today);
    QString errorString() const { return m_error; }

private:
    Database& m_db;
    QString m_error;
};
