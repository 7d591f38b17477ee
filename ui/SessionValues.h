#pragma once

#include <QString>

// The values that working windows hand to one another: the fund picked last in any result grid,
// and the address the next fund information window loads. Owned by the application, overwritten
// by the next pick.
struct SessionValues {
    QString selectedCode;
    QString selectedName;
    qint64 selectedPurchaseId = 0;
    QString pendingInfoUrl;
};

// Set into selectedCode by the purchased-funds menu entry before it opens its window.
inline const QString PurchasedFundsMarker = QStringLiteral("m");
