#pragma once

#include <QDate>
#include <QHash>
#include <QList>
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
};

// What the fund summary says about a held fund today.
struct SummaryFigures {
    // nullopt when the summary has no positive unit value for the fund.
    std::optional<double> unitValue;
    // nullopt when the fund has no category or no figure for the period.
    std::optional<CategoryRank> oneYearRank;
    std::optional<CategoryRank> threeMonthRank;
};

// Everything the holdings are valued from, read from the database; valuing needs no query.
struct LedgerRecords {
    // The day of the summary's latest download, invalid when unknown.
    QDate dataDate;
    // Newest purchase first, records of one date in the order they were added.
    QList<PurchaseEntry> purchases;
    // By fund code; only funds the summary lists.
    QHash<QString, SummaryFigures> summary;
};
