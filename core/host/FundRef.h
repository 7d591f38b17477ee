#pragma once

#include <QString>

// A fund as a grid row names it: what a right click on a row picks and what every fund action and fund
// window is given. The purchase id is set only by the purchased-funds grid (the record's rowid).
struct FundRef {
    QString code;
    QString name;
    qint64 purchaseId = 0;

    bool isEmpty() const { return code.isEmpty(); }
    bool operator==(const FundRef&) const = default;
};
