// Feeds arbitrary bytes through everything Dravenor does with an answer of the ranking service
// before it touches the database: decoding, reading the script, reading every fund record and
// merging the lists.
#include "ServiceLists.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the Content-Type the server would have sent.
    static const QByteArray contentTypes[] = {QByteArray(), QByteArray("text/plain; charset=utf-8"),
                                              QByteArray("text/plain; charset=gbk"), QByteArray("text/plain;charset=")};
    const QByteArray& contentType = contentTypes[data[0] % 4];
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const ServiceListPage page = readServiceListPage(body, contentType);
    // The same list twice: the second copy must merge away completely.
    const QList<FundSummaryRow> rows = mergeServiceLists({page.funds, page.funds});
    if (rows.size() > page.funds.size())
        __builtin_trap();
    return 0;
}
