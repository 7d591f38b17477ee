// Feeds arbitrary bytes to the reading of a fund's net-value script, the chart window's answer from
// the fund-information site, and checks that whatever it accepts is a history the chart can draw.
#include "NetValueScript.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray script = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    NetValueScript reader;
    const auto history = reader.read(script, QStringLiteral("000001"));
    if (!history) {
        if (reader.errorString().isEmpty())
            __builtin_trap();
        return 0;
    }
    if (history->isEmpty())
        __builtin_trap();
    for (qsizetype i = 0; i < history->size(); ++i) {
        const NetValuePoint& point = history->at(i);
        const bool sound = point.date.isValid() && std::isfinite(point.unitValue) && point.unitValue > 0.0 &&
                           (!point.accumulatedValue || *point.accumulatedValue > 0.0) &&
                           (i == 0 || history->at(i - 1).date < point.date);
        if (!sound)
            __builtin_trap();
    }
    return 0;
}
