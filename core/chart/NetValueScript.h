#pragma once

#include "NetValueHistory.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads the net-value script the fund-information site publishes for a fund (pingzhongdata/CODE.js):
// JavaScript assignments, among them
//   var Data_netWorthTrend = [{"x":1536076800000,"y":1.0,"equityReturn":0,"unitMoney":""},...];
// (unitMoney names a payout or split of the day, such as "分红：每份派现金0.0150元"),
//   var Data_ACWorthTrend = [[1536076800000,1.0],...];
// with x the Beijing midnight of the day in milliseconds since 1970, y the unit value, equityReturn the
// day's growth in percent, and the pairs the accumulated value of the same days (null on a day without one).
// The history marks the points of closed days (NetValuePoint::tradingDay): those on a weekend, and those
// whose next day's growth is measured from the day before them.
class NetValueScript
{
public:
    // The history of the fund `code`. Returns nullopt and sets errorString() (a message for the user)
    // when either variable is missing or cut short, a value is not a positive number, the dates are not
    // in strictly ascending order, the history is empty, or the script names another fund.
    std::optional<NetValueHistory> read(const QByteArray& script, const QString& code);
    QString errorString() const { return m_error; }

    // What a unitMoney text says: the cash per share of a payout ("分红：每份派现金X元", "每10份派现金X元")
    // and the shares one share becomes in a split ("拆分：每份基金份额折算X份", "分拆X份", "折算：…折算X份");
    // both 0 for any other text.
    struct DayNote {
        double payoutPerShare = 0.0;
        double splitRatio = 0.0;
    };
    static DayNote readDayNote(const QString& text);

    // The Beijing calendar day of a moment given in milliseconds since 1970.
    static QDate beijingDate(qint64 milliseconds);

private:
    std::optional<NetValueHistory> fail(const QString& message);

    QString m_error;
};
