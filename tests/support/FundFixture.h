#pragma once

#include "TestDatabase.h"
#include "ValueText.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One fund of a fixture summary; rates not given are 0 (no figure).
struct FixtureFund {
    QString code;
    QString name;
    double zhourate = 0.0;
    double yuerate = 0.0;
    double sanyuerate = 0.0;
    double liuyuerate = 0.0;
    double yinianrate = 0.0;
    double ernianrate = 0.0;
    double sannianrate = 0.0;
    double xiapu = 0.0;
    double fongxian = 0.0;
    int leibie = 1;
    int fengbi = 2;
};

// Appends the funds to the summary in the given order, so later funds have higher rowids.
inline bool insertFunds(const TestDatabase& database, const QList<FixtureFund>& funds)
{
    for (const FixtureFund& fund : funds) {
        const bool inserted = database.exec(
            QStringLiteral(
                "INSERT INTO newguizongb (code, name, ernianxing, xianping, unitvalue, jinnianrate, zhourate, "
                "yuerate, sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, "
                "xiapu, leibie, fengbi) VALUES (?, ?, '★★★', '中', 1.2345, 3.5, ?, ?, ?, ?, ?, ?, ?, 88.8, "
                "?, ?, ?, ?)"),
            {fund.code, fund.name, fund.zhourate, fund.yuerate, fund.sanyuerate, fund.liuyuerate, fund.yinianrate,
             fund.ernianrate, fund.sannianrate, fund.fongxian, fund.xiapu, fund.leibie, fund.fengbi});
        if (!inserted)
            return false;
    }
    return true;
}

// Stamps the summary as downloaded at that moment.
inline bool setDataDate(const TestDatabase& database, const QDateTime& moment)
{
    return database.exec(QStringLiteral("update banben set jijinshuju=?"), {recordDateTime(moment)});
}

// The codes in column `column` of every row of the result.
inline QStringList columnTexts(const QueryResult& result, int column)
{
    QStringList texts;
    for (int row = 0; row < result.rowCount(); ++row)
        texts.append(result.value(row, column).toString());
    return texts;
}
