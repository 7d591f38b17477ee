// Feeds arbitrary bytes through everything Dravenor does with a downloaded page before it asks the
// user or touches the database: charset detection, decoding, the nesting scan, HTML parsing, table
// extraction, the header check and the reading of every fund row.
#include "PageRows.h"

#include <cstddef>
#include <cstdint>

// Most of an execution went to AddressSanitizer's bookkeeping of the many small allocations of a
// parse (stack traces of every allocation, filling fresh blocks, a 256 MB quarantine cycling through
// fresh pages). Rerun a crashing input with ASAN_OPTIONS=malloc_context_size=30 for full allocation
// stacks.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=0:max_malloc_fill_size=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the Content-Type the server would have sent and the page's layout.
    static const QByteArray contentTypes[] = {QByteArray(), QByteArray("text/html; charset=utf-8"),
                                              QByteArray("text/html; charset=gb2312"),
                                              QByteArray("text/html;charset=")};
    const FetchedPage page{QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)),
                           contentTypes[data[0] % 4], QString()};
    const RankingLayout& layout = data[0] & 4 ? RankingLayout::closedEnd() : RankingLayout::openEnd();

    const PageRows rows = readPageRows(layout, page);
    // Kept so that the reading cannot be optimised away.
    volatile qsizetype read = rows.entries.size() + rows.refusal.size() + rows.headerErrors.size();
    (void)read;
    return 0;
}
