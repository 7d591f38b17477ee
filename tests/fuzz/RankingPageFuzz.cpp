// Feeds arbitrary bytes through everything Dravenor does with a downloaded page before it touches
// the database: charset detection, decoding, HTML parsing, table extraction, the header check and
// the reading of every cell.
#include "PageDecoder.h"
#include "PageRows.h"
#include "RankingPage.h"
#include "RankingText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the Content-Type the server would have sent.
    static const QByteArray contentTypes[] = {QByteArray(), QByteArray("text/html; charset=utf-8"),
                                              QByteArray("text/html; charset=gb2312"), QByteArray("text/html;charset=")};
    const QByteArray& contentType = contentTypes[data[0] % 4];
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const RankingPage page = readRankingPage(decodePage(body, contentType));
    if (!page.rankingTable)
        return 0;
    // Kept so that the readings cannot be optimised away.
    volatile double readings = 0;
    for (const RankingLayout* layout : {&RankingLayout::openEnd(), &RankingLayout::closedEnd()}) {
        headerErrors(page.rankingTable->first(), *layout);
        for (const QStringList& row : *page.rankingTable) {
            for (const QString& cell : row)
                readings = readings + lenientNumber(cell) + double(trimBlanks(cell).size());
        }
    }
    return 0;
}
