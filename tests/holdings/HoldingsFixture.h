#pragma once

#include "NetValueHistory.h"
#include "TestDatabase.h"
#include "ValueText.h"

#include <QDate>
#include <QVariant>

// The weekday at or before `days` days before `today`: the days of a history the site's stand-in serves
// must be trading days whatever day the test runs, since the value of a weekend is a closed day's, at which
// nothing is bought or sold.
inline QDate weekdayAgo(const QDate& today, int days)
{
    QDate day = today.addDays(-days);
    while (!isWeekday(day))
        day = day.addDays(-1);
    return day;
}

// A summary of stock funds ranked by one-year and three-month rates, a bond fund, a fund added by hand
// (no unit value, no category), and five purchases: two of 000001, one of 000003 (the calculator's worked
// example: 1000 at a fee of 1.5 %, unit value 1 to 1.2, redemption fee 0.5 %), one of a fund missing from
// the summary and one of the fund added by hand. Writes into a database it is given, so window tests can
// use the one of their window context.
struct HoldingsFixture {
    HoldingsFixture(const TestDatabase& database, const QDate& today) : database(database), today(today) {}

    bool addFund(const QString& code, const QString& name, const QVariant& unitValue, double oneYear,
                 double threeMonths, const QVariant& leibie, const QVariant& fengbi) const
    {
        return database.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue, yinianrate, sanyuerate, "
                                            "leibie, fengbi) values (?, ?, ?, ?, ?, ?, ?)"),
                             {code, name, unitValue, oneYear, threeMonths, leibie, fengbi});
    }

    bool addPurchase(int daysAgo, const QString& code, const QString& name, double amount, double subscriptionFee,
                     const QVariant& redemptionFee, const QVariant& buyValue) const
    {
        return database.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                            "goujinzhi) values (?, ?, ?, ?, ?, ?, ?)"),
                             {recordDateTime(today.addDays(-daysAgo).startOfDay()), code, name, amount, subscriptionFee,
                              redemptionFee, buyValue});
    }

    bool fill() const
    {
        const QVariant stock(1);
        const QVariant openEnd(2);
        return database.exec(QStringLiteral("update banben set jijinshuju=?"),
                             {recordDateTime(today.addDays(-2).startOfDay().addSecs(15 * 3600))}) &&
               addFund(QStringLiteral("000001"), QStringLiteral("甲, \"成长\"基金"), 1.21, 20, 5, stock, openEnd) &&
               addFund(QStringLiteral("000002"), QStringLiteral("乙"), 1.0, 30, 0, stock, openEnd) &&
               addFund(QStringLiteral("000003"), QStringLiteral("丙"), 1.2, 0, 8, stock, openEnd) &&
               addFund(QStringLiteral("000005"), QStringLiteral("戊"), 1.0, 20, 5, stock, openEnd) &&
               addFund(QStringLiteral("000004"), QStringLiteral("丁"), 1.0, 50, 9, 3, openEnd) &&
               database.exec(QStringLiteral("insert into newguizongb (code, name) values ('000006', '己')")) &&
               addPurchase(730, QStringLiteral("000001"), QStringLiteral("甲, \"成长\"基金"), 1000, 0, 0, 1.0) &&
               addPurchase(365, QStringLiteral("000001"), QStringLiteral("甲, \"成长\"基金"), 1000, 0, QVariant(),
                           1.1) &&
               addPurchase(365, QStringLiteral("000003"), QStringLiteral("丙"), 1000, 1.5, 0.5, 1.0) &&
               addPurchase(100, QStringLiteral("999999"), QStringLiteral("不在汇总"), 500, 0, 0, 1.0) &&
               addPurchase(10, QStringLiteral("000006"), QStringLiteral("己"), 300, 0, 0, QVariant());
    }

    const TestDatabase& database;
    QDate today;
};
