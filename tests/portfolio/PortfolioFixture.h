#pragma once

#include "WindowTestContext.h"

// A program folder with a fresh database and everything a portfolio window or action is given.
struct PortfolioFixture : WindowTestContext {
    // A fund in the summary; a null unit value leaves it empty.
    bool addFund(const QString& code, const QString& name, const QVariant& unitValue = 1.0, double weekly = 0) const
    {
        return database.exec(
            QStringLiteral("insert into newguizongb (code, name, unitvalue, zhourate) values (?,?,?,?)"),
            {code, name, unitValue, weekly});
    }
};
