/*
 * Reads a fetched ranking page into PageRows without the user or the database. A failed fetch, a
 * body that fails strict decoding, a server error page, a parse refusal and a missing table each
 * end the read with a refusal message. Otherwise the header row is checked against the layout, and
 * the data rows become headings and fund rows up to the footnote row.
 */
#include "PageRows.h"

#include "PageDecoder.h"
#include "RankingPage.h"
#include "RankingText.h"

namespace {

const QString ServerMissing = QStringLiteral("找不到服务器,请稍后再试!");
const QString NoRankingTable = QStringLiteral("不能下载基金评级数据，请稍后再试！");

// Rows 0 and 1 are the two header rows.
constexpr int FirstDataRow = 2;
constexpr int ShortestHeading = 2;
constexpr int LongestHeading = 29;

bool isErrorPageTitle(const QString& title)
{
    return title.contains(QStringLiteral("无法找到该页")) || title.contains(QStringLiteral("找不到服务器"));
}

} // namespace

QString headerErrors(const QStringList& headerRow, const RankingLayout& layout)
{
    QString errors;
    // Expected text k−1 is checked against header cell k, so cell 0 is never checked; a missing
    // cell reads as empty and reports its text, as in " 最近一周".
    for (int k = 1; k <= layout.expectedHeaders.size(); ++k) {
        const QString& expected = layout.expectedHeaders.at(k - 1);
        if (!headerRow.value(k).contains(expected))
            errors += QLatin1Char(' ') + expected;
    }
    return errors;
}

PageRows readPageRows(const RankingLayout& layout, const FetchedPage& fetched)
{
    PageRows read;
    if (!fetched.error.isEmpty()) {
        read.refusal = (fetched.noServerAnswered ? ServerMissing : NoRankingTable) + QLatin1Char('\n') + fetched.error;
        return read;
    }
    const DecodedPage decoded = decodePageStrictly(fetched.body, fetched.contentType);
    if (!decoded.error.isEmpty()) {
        read.refusal = NoRankingTable + QLatin1Char('\n') + decoded.error;
        return read;
    }
    const RankingPage page = readRankingPage(decoded.text);
    // The error-page title is checked before the parse refusal, so a server's "page not found"
    // page gets the server message.
    if (isErrorPageTitle(page.title)) {
        read.refusal = ServerMissing;
        return read;
    }
    if (!page.refusal.isEmpty()) {
        read.refusal = NoRankingTable + QLatin1Char('\n') + page.refusal;
        return read;
    }
    if (!page.rankingTable) {
        read.refusal = NoRankingTable;
        return read;
    }
    const TableRows& table = *page.rankingTable;
    read.headerErrors = headerErrors(table.first(), layout);

    const int minimumCells = layout.minimumCells();
    for (qsizetype r = FirstDataRow; r < table.size(); ++r) {
        const QStringList& row = table.at(r);
        const QString first = row.value(0);
        if (first.contains(QStringLiteral("注1：")))
            break;
        // A row whose first cell reads as 0 is not a fund. It counts as a heading only when it is
        // 2 to 29 characters long; longer or shorter rows are dropped.
        if (lenientNumber(first) == 0) {
            const bool heading = first.size() >= ShortestHeading && first.size() <= LongestHeading;
            if (heading && layout.classifiesHeadings)
                read.entries.append({first, {}});
            continue;
        }
        // This check must come before rowOf, which reads every cell of the layout with at() and so
        // needs each index to exist.
        if (row.size() < minimumCells) {
            ++read.incomplete;
            continue;
        }
        // Every fund gets the layout's fixed category here; a classified heading is recorded as
        // its own entry ahead of the funds that follow it.
        read.entries.append({QString(), layout.rowOf(row, layout.fixedCategory)});
    }
    return read;
}
