#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One table of a page as rows of cell texts. A cell's text is the text it shows, runs of white
// space read as one blank, with leading and trailing blanks removed.
using TableRows = QList<QStringList>;

// What the download needs of a ranking page.
struct RankingPage {
    QString title;
    // The first table, in document order, with more than 21 rows whose first cell reads "基金代码";
    // nullopt when the page has none.
    std::optional<TableRows> rankingTable;
    // Why the page was not parsed at all; empty when it was.
    QString refusal;
};

// Parses the page text as a browser would (malformed markup included); scripts never run.
RankingPage readRankingPage(const QString& pageText);
