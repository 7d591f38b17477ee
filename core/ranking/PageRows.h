#pragma once

#include "FetchedPage.h"
#include "FundSummaryRow.h"
#include "RankingLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

// A fetched ranking page read as far as it can be without the user and without the database:
// decoded, parsed, its ranking table found and its rows turned into section headings and fund rows.
// Reading touches nothing shared, so it runs on any thread.
struct PageRows {
    struct Entry {
        // A section heading when not empty; otherwise the entry is a fund.
        QString heading;
        FundSummaryRow fund;
    };

    // The message that says why the page cannot be used; empty when its ranking table was found.
    QString refusal;
    // " 最近一周 最近一月" for the header cells that lack the texts the layout expects.
    QString headerErrors;
    // Headings (only where the layout classifies them) and fund rows, in table order, up to the
    // footnote row.
    QList<Entry> entries;
    // Fund rows cut short; they are left out, since their figures would come from the wrong cells.
    int incomplete = 0;
};

PageRows readPageRows(const RankingLayout& layout, const FetchedPage& page);

// " 最近一周 最近一月" for the headers of row 0 that do not contain the texts the layout expects.
QString headerErrors(const QStringList& headerRow, const RankingLayout& layout);
