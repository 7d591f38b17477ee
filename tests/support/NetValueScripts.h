#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTimeZone>

// One day of a hand-made history as the site writes it: the unit value and, on a payout or split day,
// its unitMoney text.
struct ScriptDay {
    QDate date;
    double unitValue = 1.0;
    QByteArray unitMoney;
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
                 ",\"equityReturn\":0,\"unitMoney\":\"" + day.unitMoney + "\"}";
        pairs += (pairs.isEmpty() ? "" : ",") + QByteArray("[") + moment + "," + value + "]";
    }
    return "var fS_name = \"测试\";var fS_code = \"" + code + "\";var Data_netWorthTrend = [" + units +
           "];var Data_ACWorthTrend = [" + pairs + "];";
}
