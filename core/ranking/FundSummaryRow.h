#pragma once

#include <QList>
#include <QString>

#include <optional>

// One fund of the summary table newguizongb, as a ranking source delivers it.
struct FundSummaryRow {
    QString code;
    QString name;
    // The two star ratings; only open-end funds have them, closed-end rows leave them NULL.
    std::optional<QString> ernianxing;
    std::optional<QString> sannianxing;
    // The risk and Sharpe evaluation texts; a source without them leaves them NULL.
    std::optional<QString> xianping;
    std::optional<QString> xiapuping;
    double unitvalue = 0;
    double jinnianrate = 0;
    double zhourate = 0;
    double yuerate = 0;
    double sanyuerate = 0;
    double liuyuerate = 0;
    double yinianrate = 0;
    double ernianrate = 0;
    double sannianrate = 0;
    double zongrate = 0;
    double fongxian = 0;
    double xiapu = 0;
    // 1 stock, 2 allocation and mixed, 3 bond and capital-protected, 4 money-market funds.
    int leibie = 2;
    // 2 open-end, 1 closed-end.
    int fengbi = 2;
};

// Everything one download run read, held in memory until the run writes it in one short transaction.
// A part that did not arrive is nullopt: its source already told the user why.
struct SummaryRows {
    std::optional<QList<FundSummaryRow>> openEnd;
    std::optional<QList<FundSummaryRow>> closedEnd;

    // The funds of both parts together.
    int count() const { return int((openEnd ? openEnd->size() : 0) + (closedEnd ? closedEnd->size() : 0)); }
};
