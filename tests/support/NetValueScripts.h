#pragma once

#include "LocalHttpServer.h"
#include "NetValueHistory.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTimeZone>

// One day of a hand-made history as the site writes it: the unit value, on a payout or split day its
// unitMoney text, and the growth in percent the site gives for the day (equityReturn).
struct ScriptDay {
    QDate date;
    double unitValue = 1.0;
    QByteArray unitMoney;
    double growth = 0.0;
};

// A net-value script in the shape of the site's pingzhongdata/CODE.js for the days given, oldest first;
// the accumulated value is the unit value (enough for the tests that use it).
inline QByteArray netValueScript(const QByteArray& code, const QList<ScriptDay>& days)
{
    QByteArray units;
    QByteArray pairs;
    for (const ScriptDay& day : days) {
        const QByteArray moment = QByteArray::number(day.date.startOfDay(QTimeZone(8 * 3600)).toMSecsSinceEpoch());
        const QByteArray value = QByteArray::number(day.unitValue, 'f', 4);
        units += (units.isEmpty() ? "" : ",") + QByteArray("{\"x\":") + moment + ",\"y\":" + value +
                 ",\"equityReturn\":" + QByteArray::number(day.growth) + ",\"unitMoney\":\"" + day.unitMoney + "\"}";
        pairs += (pairs.isEmpty() ? "" : ",") + QByteArray("[") + moment + "," + value + "]";
    }
    return "var fS_name = \"测试\";var fS_code = \"" + code + "\";var Data_netWorthTrend = [" + units +
           "];var Data_ACWorthTrend = [" + pairs + "];";
}

// Makes the site's stand-in answer the fund's pingzhongdata/CODE.js with its history of the days given.
inline void serveNetValueScript(LocalHttpServer& server, const QByteArray& code, const QList<ScriptDay>& days)
{
    server.setResponseFor("/pingzhongdata/" + code + ".js",
                          LocalHttpServer::response(200, "OK", netValueScript(code, days), "application/javascript"));
}

// A year's end on a weekend: Friday 29 December 2023 at 1.2000, the year's last value published on
// Sunday, the holiday Monday 1 January 2024 at 1.1990, and Tuesday at 1.1800, whose growth the site measures
// from Friday (-1.67 %, where Monday's value would give -1.58 %). Sunday and Monday are closed days.
inline QList<ScriptDay> yearEndOnAWeekend()
{
    return {{QDate(2023, 12, 28), 1.2050, {}, 0.25},  {QDate(2023, 12, 29), 1.2000, {}, -0.41},
            {QDate(2023, 12, 31), 1.1995, {}, -0.04}, {QDate(2024, 1, 1), 1.1990, {}, -0.08},
            {QDate(2024, 1, 2), 1.1800, {}, -1.67},   {QDate(2024, 1, 3), 1.1918, {}, 1.00}};
}

// The history read from those days: Sunday and Monday marked as closed days.
inline NetValueHistory yearEndOnAWeekendHistory()
{
    NetValueHistory history;
    for (const ScriptDay& day : yearEndOnAWeekend())
        history.append({day.date, day.unitValue, day.unitValue});
    history[2].tradingDay = false;
    history[3].tradingDay = false;
    return history;
}
