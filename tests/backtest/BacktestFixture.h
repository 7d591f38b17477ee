#pragma once

#include "BacktestRun.h"
#include "LocalHttpServer.h"
#include "RangeService.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

// Funds of every type list, with unit-value paths around the backtest date 2024-06-28 that make the picks
// and returns easy to work out by hand: each fund is worth 1 until 2023-06-28, then moves by its one-year
// rate up to 2024-06-28 and by its holding return up to 2025-06-28, and stays there.
//   stock (category 1): A +30 % then +10 %, B +20/+4, C +10/-2, D +5/+6, E (index list) -5/+1,
//                       F started 2024-01-15 (no one-year figure) then +20, I (stock and mixed lists) -10/+2
//   allocation (2):     H (mixed) +15/+3, K (QDII) +1/+5, L (FOF, started 2024-03-01) then +7
//   bond (3):           J +3/+1
//   G (stock) started 2024-09-01, after the date: not a candidate.
namespace BacktestFixture {

inline const QDate Day(2024, 6, 28);

inline RangeService::Fund fund(const QString& code, const QStringList& types, double yearRate, double holdRate,
                               const QDate& inception = QDate(2020, 1, 2))
{
    RangeService::Fund made{code, QStringLiteral("基金") + code, types, inception, {}};
    const double before = 1.0;
    const double atDay = before * (1.0 + yearRate / 100.0);
    made.values.insert(inception, before);
    if (inception <= QDate(2023, 6, 28))
        made.values.insert(QDate(2023, 6, 28), before);
    if (inception <= Day)
        made.values.insert(Day, atDay);
    made.values.insert(QDate(2025, 6, 28), (inception <= Day ? atDay : before) * (1.0 + holdRate / 100.0));
    return made;
}

inline QList<RangeService::Fund> funds()
{
    const QStringList stock{QStringLiteral("gp")};
    return {
        fund(QStringLiteral("000001"), stock, 30, 10),
        fund(QStringLiteral("000002"), stock, 20, 4),
        fund(QStringLiteral("000003"), stock, 10, -2),
        fund(QStringLiteral("000004"), stock, 5, 6),
        fund(QStringLiteral("000005"), {QStringLiteral("zs")}, -5, 1),
        fund(QStringLiteral("000006"), stock, 0, 20, QDate(2024, 1, 15)),
        fund(QStringLiteral("000007"), stock, 0, 10, QDate(2024, 9, 1)),
        fund(QStringLiteral("000008"), {QStringLiteral("hh")}, 15, 3),
        fund(QStringLiteral("000009"), {QStringLiteral("gp"), QStringLiteral("hh")}, -10, 2),
        fund(QStringLiteral("000010"), {QStringLiteral("zq")}, 3, 1),
        fund(QStringLiteral("000011"), {QStringLiteral("qdii")}, 1, 5),
        fund(QStringLiteral("000012"), {QStringLiteral("fof")}, 0, 7, QDate(2024, 3, 1)),
    };
}

// The 4433 rule over the stock funds with only the one-year period ticked at 1/2: the top 7 div 2 = 3 set
// the cut-off, and the funds strictly above the third (A and B) pass.
inline BacktestRule rule4433()
{
    BacktestRule rule;
    rule.kind = BacktestRule::Kind::Rule4433;
    for (Rule4433::PeriodChoice& period : rule.choices.periods)
        period.ticked = false;
    rule.choices.periods[size_t(Rule4433::Period::OneYear)] = {true, QStringLiteral("2")};
    rule.choices.categories = {false, true, false, false, false, false};
    return rule;
}

// The weighted screening by the one-year rate with a Sharpe weight that the past cannot have, top 3 of all.
inline BacktestRule weightedRule()
{
    BacktestRule rule;
    rule.kind = BacktestRule::Kind::Weighted;
    rule.formulaName = QStringLiteral("一年");
    rule.weights.yinianrate = 1.0;
    rule.weights.xiapu = 5.0;
    rule.top = 3;
    return rule;
}

// A database whose summary was last downloaded on 2026-01-05, and a stand-in service for its ranges.
struct Service {
    TestDatabase database;
    LocalHttpServer server;
    Settings settings;

    Service()
    {
        server.setResponder([](const QByteArray& target) { return RangeService::answer(funds(), target); });
        settings = database.settings();
        settings.serviceBaseUrl = server.url();
        database.exec(QStringLiteral("update banben set jijinshuju='2026-01-05 18:00:00'"));
    }

    BacktestResult run(const BacktestRule& rule, const BacktestPlan& plan)
    {
        BacktestRun backtest(settings);
        QSignalSpy finished(&backtest, &BacktestRun::finished);
        backtest.start(rule, plan);
        if (finished.isEmpty() && !finished.wait(20000))
            return BacktestResult{{}, {}, 0, QStringLiteral("no result"), false};
        return finished.constFirst().constFirst().value<BacktestResult>();
    }

    int storedRanges() const
    {
        return database.query(QStringLiteral("select count(*) from qujiangengxin")).value(0, 0).toInt();
    }
};

} // namespace BacktestFixture
