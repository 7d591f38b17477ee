#pragma once

#include "FundFixture.h"

// A fund whose month, three-month and six-month rates are all `recent`, so that the 4433 rule's short
// periods rank it alike; no weekly rate.
inline FixtureFund evenFund(const QString& code, double recent, double yinianrate, double ernianrate, int leibie,
                            const QString& name = {})
{
    return {.code = code,
            .name = name,
            .yuerate = recent,
            .sanyuerate = recent,
            .liuyuerate = recent,
            .yinianrate = yinianrate,
            .ernianrate = ernianrate,
            .leibie = leibie};
}

// Allocation funds that lead the 4433 rule's periods, with no names: G01 and G02 lead every period (G01 the
// months and two years, G02 one year), G03 is third in each and G04 fourth.
inline QList<FixtureFund> leadingAllocationFunds()
{
    return {evenFund(QStringLiteral("G01"), 9, 30, 50, 2), evenFund(QStringLiteral("G02"), 8, 40, 45, 2),
            evenFund(QStringLiteral("G03"), 7, 20, 40, 2), evenFund(QStringLiteral("G04"), 6, 10, 35, 2)};
}
