#include "Backtest.h"
#include "BacktestFixture.h"
#include "RangeFetcher.h"
#include "RangeStore.h"

#include <QTest>

using namespace BacktestFixture;

namespace {

// code, return over the holding period, category median, excess, percentile (-1: none)
using PickFigures = QList<QList<QVariant>>;

QList<QVariant> figuresOf(const BacktestPick& pick)
{
    return {pick.code, *pick.holdReturn, *pick.categoryMedian, *pick.excess, pick.percentile.value_or(-1.0)};
}

bool near(double left, double right)
{
    return std::abs(left - right) < 1e-6;
}

bool sameFigures(const QList<QVariant>& left, const QList<QVariant>& right)
{
    if (left.size() != right.size() || left.at(0) != right.at(0))
        return false;
    for (qsizetype i = 1; i < left.size(); ++i) {
        if (!near(left.at(i).toDouble(), right.at(i).toDouble()))
            return false;
    }
    return true;
}

} // namespace

class BacktestTest : public QObject
{
    Q_OBJECT

private slots:
    // The picks and returns of both screens on one date, worked out by hand from the fixture's paths.
    void oneDateMatchesTheHandWorkedFigures_data()
    {
        QTest::addColumn<BacktestRule>("rule");
        QTest::addColumn<PickFigures>("picks");
        QTest::addColumn<QList<double>>("outcome"); // mean, median, category mean, excess, hit rate
        // The funds of the screened categories that had started on the date: G started later.
        QTest::addColumn<int>("candidates");
        // Stock funds over the year from the date: -2, 1, 2, 4, 6, 10, 20 (median 4, mean 41/7).
        const double stockMean = 41.0 / 7.0;
        QTest::newRow("4433") << rule4433()
                              << PickFigures{{QStringLiteral("000001"), 10.0, 4.0, 6.0, 500.0 / 6.0},
                                             {QStringLiteral("000002"), 4.0, 4.0, 0.0, 50.0}}
                              << QList<double>{7.0, 4.0, stockMean, 3.0, 50.0} << 7;
        // Allocation funds: 3, 5, 7 (median 5, mean 5). The Sharpe weight counts as 0.
        QTest::newRow("weighted") << weightedRule()
                                  << PickFigures{{QStringLiteral("000001"), 10.0, 4.0, 6.0, 500.0 / 6.0},
                                                 {QStringLiteral("000002"), 4.0, 4.0, 0.0, 50.0},
                                                 {QStringLiteral("000008"), 3.0, 5.0, -2.0, 0.0}}
                                  << QList<double>{17.0 / 3.0, 13.0 / 3.0, (2 * stockMean + 5.0) / 3.0, 4.0 / 3.0,
                                                   100.0 / 3.0}
                                  << 11;
    }
    void oneDateMatchesTheHandWorkedFigures()
    {
        QFETCH(BacktestRule, rule);
        QFETCH(PickFigures, picks);
        QFETCH(QList<double>, outcome);
        QFETCH(int, candidates);
        Service service;
        const BacktestPlan plan = planOneDate(Day, HoldPeriod::OneYear, QDate(2026, 1, 6), QDate(2026, 1, 5));
        QVERIFY(plan.refusal.isEmpty());
        const BacktestResult result = service.run(rule, plan);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcomes.size(), 1);
        const DateOutcome& date = result.outcomes.constFirst();
        QCOMPARE(date.hold, (DateRange{Day, QDate(2025, 6, 28)}));
        QCOMPARE(date.candidates, candidates);
        QVERIFY(date.noPickReason.isEmpty());
        QCOMPARE(date.picks.size(), picks.size());
        for (qsizetype i = 0; i < picks.size(); ++i)
            QVERIFY2(sameFigures(figuresOf(date.picks.at(i)), picks.at(i)), qPrintable(date.picks.at(i).code));
        const PeriodOutcome& o = date.outcome;
        const QList<double> got{*o.pickMean, *o.categoryMedian, *o.categoryMean, *o.excess, *o.hitRate};
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(near(got.at(i), outcome.at(i)), qPrintable(QString::number(got.at(i))));
        // The as-of figures the rule looked at: the one-year rates.
        QVERIFY(near(date.picks.constFirst().asOfRates.value(0), 30.0));
        // Eight as-of ranges and the holding period, each fetched from all six lists once.
        QCOMPARE(service.storedRanges(), 9);
        QCOMPARE(service.server.requestLines().size(), 9 * 6);
    }

    // F started half a year before the date and has no one-year figure. At 1/1 the cut-off is the last of the
    // seven stock funds, F itself at -100: every fund with a figure passes, F does not, as in today's screen.
    void aFundWithoutTheFigureNeverPassesTheRule()
    {
        Service service;
        BacktestRule rule = rule4433();
        rule.choices.periods[size_t(Rule4433::Period::OneYear)].denominator = QStringLiteral("1");
        const BacktestPlan plan = planOneDate(Day, HoldPeriod::OneYear, QDate(2026, 1, 6), QDate(2026, 1, 5));
        const BacktestResult result = service.run(rule, plan);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcomes.size(), 1);
        QStringList codes;
        for (const BacktestPick& pick : result.outcomes.constFirst().picks)
            codes.append(pick.code);
        codes.sort();
        QCOMPARE(codes, (QStringList{"000001", "000002", "000003", "000004", "000005", "000009"}));
    }

    void seriesLeavesOutDatesBeyondTheData()
    {
        Service service;
        // Quarterly from the date: the fourth date's year ends after 2026-01-05.
        const BacktestPlan plan = planSeries(Day, QDate(2025, 3, 28), Spacing::Quarter, HoldPeriod::OneYear,
                                             QDate(2026, 1, 6), QDate(2026, 1, 5));
        QCOMPARE(plan.dates, (QList<QDate>{Day, QDate(2024, 9, 28), QDate(2024, 12, 28)}));
        QCOMPARE(plan.leftOut, 1);
        const BacktestResult result = service.run(rule4433(), plan);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcomes.size(), 3);
        // From 2024-09-01 G is a candidate too: with eight stock funds the cut-off is the fourth (D, +5), so C
        // passes as well. Over the year ahead the stock funds return -2, 1, 2, 4, 6, 10, 10, 20 (median 5) and
        // A, B, C 10, 4, -2 (mean 4, excess -1, one hit in three).
        const QList<int> picks{2, 3, 3};
        const QList<double> excesses{3.0, -1.0, -1.0};
        for (qsizetype i = 0; i < result.outcomes.size(); ++i) {
            const DateOutcome& date = result.outcomes.at(i);
            QCOMPARE(date.picks.size(), picks.at(i));
            QVERIFY2(near(*date.outcome.excess, excesses.at(i)), qPrintable(QString::number(*date.outcome.excess)));
            QVERIFY(date.toNextDate.has_value());
        }
        // From the first date to the next nothing moves.
        QVERIFY(near(*result.outcomes.constFirst().toNextDate->pickMean, 0.0));
        QVERIFY(near(*result.summary.meanExcess, 1.0 / 3.0));
        QVERIFY(near(*result.summary.positiveShare, 100.0 / 3.0));
        QVERIFY(near(*result.summary.meanHitRate, (50.0 + 2 * 100.0 / 3.0) / 3.0));
        QCOMPARE(result.summary.worstDate, QDate(2024, 9, 28));
        QCOMPARE(result.summary.bestDate, Day);
        QCOMPARE(result.summary.leftOut, 1);
    }

    // A date without picks says why instead of showing an empty list.
    void aDateWithoutPicksSaysWhy_data()
    {
        QTest::addColumn<BacktestRule>("rule");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("candidates");
        QTest::addColumn<QString>("reason");
        BacktestRule moneyMarket = rule4433();
        moneyMarket.choices.categories = {false, false, false, false, true, false};
        QTest::newRow("4433, no fund of the category")
            << moneyMarket << Day << 0 << QStringLiteral("回测日期 2024-06-28 所选的类别（货币基金）中没有基金。");
        BacktestRule weightedMoneyMarket = weightedRule();
        weightedMoneyMarket.category = QStringLiteral("选货币基金");
        QTest::newRow("weighted, no fund of the category")
            << weightedMoneyMarket << Day << 0
            << QStringLiteral("回测日期 2024-06-28 所选的类别（选货币基金）中没有基金。");
        BacktestRule noCategory = rule4433();
        noCategory.choices.categories = {};
        QTest::newRow("no category ticked")
            << noCategory << Day << 0 << QStringLiteral("回测日期 2024-06-28 没有要筛选的类别：一个类别也没有勾选。");
        // One bond fund: the top half of it is no fund.
        BacktestRule bonds = rule4433();
        bonds.choices.categories = {false, false, false, true, false, false};
        QTest::newRow("denominator larger than the category")
            << bonds << Day << 1
            << QStringLiteral(
                   "回测日期 2024-06-28 所选类别的基金都比分母少，选不出前 1/分母：债券基金 1 只，一年 1/2。");
        BacktestRule bondsAndAllocation = bonds;
        bondsAndAllocation.choices.categories = {false, false, true, true, false, false};
        bondsAndAllocation.choices.periods[size_t(Rule4433::Period::OneYear)].denominator = QStringLiteral("4");
        QTest::newRow("denominators larger than every category")
            << bondsAndAllocation << Day << 4
            << QStringLiteral("回测日期 2024-06-28 所选类别的基金都比分母少，选不出前 1/分母：配置基金 3 只，一年 "
                              "1/4；债券基金 1 只，一年 1/4。");
        // The top seventh of seven stock funds is the best one, and no fund is above it.
        BacktestRule topSeventh = rule4433();
        topSeventh.choices.periods[size_t(Rule4433::Period::OneYear)].denominator = QStringLiteral("7");
        QTest::newRow("no fund above the cut-off")
            << topSeventh << Day << 7
            << QStringLiteral("回测日期 2024-06-28 没有一只基金在勾选的每个期间都排进前 1/分母。");
        // Every fund had started by then, but the service has no figure of any before it.
        for (const BacktestRule& rule : {rule4433(), weightedRule()}) {
            QTest::addRow("date before the data, %s", rule.kind == BacktestRule::Kind::Weighted ? "weighted" : "4433")
                << rule << QDate(2020, 1, 2) << (rule.kind == BacktestRule::Kind::Weighted ? 9 : 6)
                << QStringLiteral("回测日期 2020-01-02 早于排行服务的数据：那天没有一只基金有增长率。");
        }
    }
    void aDateWithoutPicksSaysWhy()
    {
        QFETCH(BacktestRule, rule);
        QFETCH(QDate, day);
        QFETCH(int, candidates);
        QFETCH(QString, reason);
        Service service;
        const BacktestPlan plan = planOneDate(day, HoldPeriod::OneYear, QDate(2026, 1, 6), QDate(2026, 1, 5));
        const BacktestResult result = service.run(rule, plan);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcomes.size(), 1);
        const DateOutcome& date = result.outcomes.constFirst();
        QVERIFY(date.picks.isEmpty());
        QCOMPARE(date.candidates, candidates);
        QCOMPARE(date.noPickReason, reason);
        QVERIFY(!date.outcome.pickMean);
    }

    // A date of a series without picks holds cash until the next one: the growth picture goes on.
    void seriesGoesOnPastADateWithoutPicks()
    {
        Service service;
        // Every fund is worth 1 until 2023-06-28: no figure exists before it.
        const BacktestPlan plan = planSeries(QDate(2021, 6, 28), Day, Spacing::Year, HoldPeriod::OneYear,
                                             QDate(2026, 1, 6), QDate(2026, 1, 5));
        const BacktestResult result = service.run(rule4433(), plan);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcomes.size(), 4);
        const DateOutcome& first = result.outcomes.constFirst();
        QVERIFY(first.picks.isEmpty());
        QVERIFY(!first.noPickReason.isEmpty());
        QVERIFY(first.toNextDate.has_value());
        QVERIFY(!first.toNextDate->pickMean);
        QCOMPARE(first.nextDate, QDate(2022, 6, 28));
        QCOMPARE(result.outcomes.constLast().picks.size(), 2);
    }

    // 1 grows with the picks' mean and their categories' median from each date to the next. Only the
    // picks of 2024-06-28 (A +10 %, B +4 %; stock median +4 %) grow: the dates before it pick nothing and
    // hold cash, though the stock funds' median rose 7.5 % from 2023-06-28 to 2024-06-28.
    void growthStartsAtOneAndHoldsCashWithoutPicks_data()
    {
        QTest::addColumn<BacktestPlan>("plan");
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<QList<double>>("picks");
        QTest::addColumn<QList<double>>("median");
        const QDate today(2026, 1, 6);
        QTest::newRow("yearly series, to the last date's next one")
            << planSeries(QDate(2021, 6, 28), Day, Spacing::Year, HoldPeriod::OneYear, today, QDate(2026, 1, 5))
            << QList<QDate>{QDate(2021, 6, 28), QDate(2022, 6, 28), QDate(2023, 6, 28), Day, QDate(2025, 6, 28)}
            << QList<double>{1.0, 1.0, 1.0, 1.0, 1.07} << QList<double>{1.0, 1.0, 1.0, 1.0, 1.04};
        // 2024-06-28's next date, 2025-06-28, lies beyond the data of 2025-01-05.
        QTest::newRow("next date beyond the data")
            << planSeries(QDate(2023, 6, 28), Day, Spacing::Year, HoldPeriod::SixMonths, today, QDate(2025, 1, 5))
            << QList<QDate>{QDate(2023, 6, 28), Day} << QList<double>{1.0, 1.0} << QList<double>{1.0, 1.0};
        QTest::newRow("one date") << planOneDate(Day, HoldPeriod::OneYear, today, QDate(2026, 1, 5))
                                  << QList<QDate>{Day} << QList<double>{1.0} << QList<double>{1.0};
    }
    void growthStartsAtOneAndHoldsCashWithoutPicks()
    {
        QFETCH(BacktestPlan, plan);
        QFETCH(QList<QDate>, dates);
        QFETCH(QList<double>, picks);
        QFETCH(QList<double>, median);
        Service service;
        const BacktestResult result = service.run(rule4433(), plan);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        const QList<GrowthPoint> growth = Backtest::growth(result.outcomes);
        QCOMPARE(growth.size(), dates.size());
        for (qsizetype i = 0; i < growth.size(); ++i) {
            QCOMPARE(growth.at(i).date, dates.at(i));
            QVERIFY2(near(growth.at(i).picks, picks.at(i)), qPrintable(QString::number(growth.at(i).picks)));
            QVERIFY2(near(growth.at(i).median, median.at(i)), qPrintable(QString::number(growth.at(i).median)));
        }
    }

    void pickCategoryNamesGoThroughTheCheckedMapping_data()
    {
        QTest::addColumn<int>("leibie");
        QTest::addColumn<QString>("name");
        QTest::newRow("stock") << 1 << QStringLiteral("股票基金");
        QTest::newRow("allocation") << 2 << QStringLiteral("配置基金");
        QTest::newRow("bond") << 3 << QStringLiteral("债券基金");
        QTest::newRow("money market") << 4 << QStringLiteral("货币基金");
        QTest::newRow("none") << 0 << QStringLiteral("未知");
        QTest::newRow("past the end") << 6 << QStringLiteral("未知");
        QTest::newRow("negative") << -1 << QStringLiteral("未知");
    }
    void pickCategoryNamesGoThroughTheCheckedMapping()
    {
        QFETCH(int, leibie);
        QFETCH(QString, name);
        BacktestPick pick;
        pick.leibie = leibie;
        QCOMPARE(pick.categoryName(), name);
    }

    // A return that no fund can have over a range (1 and 308 zeros, or -150 %) is a malformed record:
    // skipped, counted, and never part of a category's figures.
    void impossibleReturnsAreSkippedAndCounted()
    {
        Service service;
        QList<RangeService::Fund> listed = funds();
        listed.append(fund(QStringLiteral("000013"), {QStringLiteral("gp")}, 0, 1e308));
        listed.append(fund(QStringLiteral("000014"), {QStringLiteral("gp")}, 0, -150));
        service.server.setResponder(
            [listed](const QByteArray& target) { return RangeService::answer(listed, target); });
        const BacktestPlan plan = planOneDate(Day, HoldPeriod::OneYear, QDate(2026, 1, 6), QDate(2026, 1, 5));
        const BacktestResult result = service.run(rule4433(), plan);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // Their holding-period records only; over the as-of ranges they did not move.
        QCOMPARE(result.malformed, 2);
        const DateOutcome& date = result.outcomes.constFirst();
        // Nine stock funds: the cut-off is the fourth (D, +5), so A, B and C pass.
        QStringList codes;
        for (const BacktestPick& pick : date.picks) {
            codes.append(pick.code);
            // Stock funds over the year: -2, 1, 2, 4, 6, 10, 20 as before.
            QVERIFY(near(*pick.categoryMedian, 4.0));
        }
        QCOMPARE(codes, (QStringList{"000001", "000002", "000003"}));
        QVERIFY(near(*date.outcome.pickMean, 4.0));
        QCOMPARE(
            service.database.query(QStringLiteral("select count(*) from qujianb where rate < -100 or rate > 100000"))
                .value(0, 0)
                .toInt(),
            0);
    }

    void storedRangesNeedNoNetwork()
    {
        Service service;
        const BacktestPlan plan = planOneDate(Day, HoldPeriod::OneYear, QDate(2026, 1, 6), QDate(2026, 1, 5));
        QVERIFY(service.run(rule4433(), plan).error.isEmpty());
        const qsizetype requests = service.server.requestLines().size();
        const BacktestResult again = service.run(weightedRule(), plan);
        QVERIFY(again.error.isEmpty());
        QCOMPARE(again.outcomes.constFirst().picks.size(), 3);
        QCOMPARE(service.server.requestLines().size(), requests);
    }

    // A list that fails keeps its range out of the store, and the message names the list.
    void failedOrCancelledFetchStoresNoHalfRange_data()
    {
        QTest::addColumn<QByteArray>("bondAnswer");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("error status") << LocalHttpServer::response(500, "Internal Server Error", "boom") << false;
        QTest::newRow("malformed answer")
            << LocalHttpServer::response(200, "OK", "var rankData = {datas:[]};") << false;
        // The bond lists never answer; the user cancels.
        QTest::newRow("cancelled") << QByteArray() << true;
    }
    void failedOrCancelledFetchStoresNoHalfRange()
    {
        QFETCH(QByteArray, bondAnswer);
        QFETCH(bool, cancel);
        TestDatabase database;
        LocalHttpServer server;
        // A fund of every list but the bonds' with a return no fund can have: the reader skips it, so the
        // records skipped count the lists read.
        const RangeService::Fund skipped = fund(QStringLiteral("000099"),
                                                {QStringLiteral("gp"), QStringLiteral("zs"), QStringLiteral("hh"),
                                                 QStringLiteral("qdii"), QStringLiteral("fof")},
                                                1e6, 0);
        server.setResponder([bondAnswer, skipped](const QByteArray& target) {
            return target.contains("ft=zq") ? (bondAnswer.isEmpty() ? QByteArray("") : bondAnswer)
                                            : RangeService::answer(funds() << skipped, target);
        });
        Database db = database.open();
        RangeStore store(db);
        RangeFetcher fetcher(server.url(), store);
        QSignalSpy finished(&fetcher, &RangeFetcher::finished);
        fetcher.start({{QDate(2023, 6, 28), Day}, {QDate(2024, 5, 28), Day}});
        if (cancel) {
            // Every list but the bonds' answers and is read, and both bond requests have arrived; no range
            // is whole.
            QTRY_COMPARE(fetcher.malformed(), 10);
            QTRY_COMPARE(server.requestLines().size(), 12);
            QCOMPARE(server.heldOpen(), 2);
            fetcher.cancel();
            // The bonds' requests are let go, so no answer can reach the fetcher any more.
            QTRY_COMPARE(server.heldOpen(), 0);
            QVERIFY(finished.isEmpty());
        } else {
            QVERIFY(finished.wait(10000));
            const QString error = finished.constFirst().constFirst().toString();
            QVERIFY2(error.contains(QStringLiteral("债券型")), qPrintable(error));
        }
        for (const QString& table : {QStringLiteral("qujiangengxin"), QStringLiteral("qujianb")})
            QCOMPARE(database.query(QStringLiteral("select count(*) from ") + table).value(0, 0).toInt(), 0);
    }

    // A range whose record is gone once written (here a trigger removes it) is not stored, and the error
    // says why instead of being empty.
    void storeThatLosesTheRangeSaysWhy()
    {
        TestDatabase database;
        QVERIFY(database.exec(QStringLiteral("create trigger lose after insert on qujiangengxin begin "
                                             "delete from qujiangengxin where id=new.id; end")));
        Database db = database.open();
        RangeStore store(db);
        const DateRange range{QDate(2025, 1, 5), QDate(2025, 12, 31)};
        QVERIFY(!store.store(range, {{QStringLiteral("000001"), QStringLiteral("甲"), 1, QDate(2020, 1, 2), 3.5}},
                             QDateTime(QDate(2026, 1, 5), QTime(20, 0))));
        QCOMPARE(store.errorString(), QStringLiteral("写入区间 2025-01-05 至 2025-12-31 后找不到它的记录。"));
        QCOMPARE(database.query(QStringLiteral("select count(*) from qujianb")).value(0, 0).toInt(), 0);
    }

    // A range fetched before its end had passed is fetched again once the summary is newer.
    void rangesEndingOnTheLatestDayAreFetchedAgain_data()
    {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDateTime>("summaryStamp");
        QTest::addColumn<bool>("missing");
        const QDateTime fetchedAt(QDate(2026, 1, 5), QTime(20, 0));
        QTest::newRow("open end, newer summary") << QDate(2026, 1, 5) << fetchedAt.addDays(1) << true;
        QTest::newRow("open end, older summary") << QDate(2026, 1, 5) << fetchedAt.addSecs(-3600) << false;
        QTest::newRow("closed range, newer summary") << QDate(2025, 12, 31) << fetchedAt.addDays(1) << false;
    }
    void rangesEndingOnTheLatestDayAreFetchedAgain()
    {
        QFETCH(QDate, end);
        QFETCH(QDateTime, summaryStamp);
        QFETCH(bool, missing);
        TestDatabase database;
        Database db = database.open();
        RangeStore store(db);
        const DateRange range{QDate(2025, 1, 5), end};
        const DateRange notStored{QDate(2024, 1, 5), end};
        QVERIFY(store.store(range, {{QStringLiteral("000001"), QStringLiteral("甲"), 1, QDate(2020, 1, 2), 3.5}},
                            QDateTime(QDate(2026, 1, 5), QTime(20, 0))));
        const auto toFetch = store.missing({range, notStored, range}, summaryStamp);
        QVERIFY(toFetch);
        const QList<DateRange> expected = missing ? QList<DateRange>{range, notStored} : QList<DateRange>{notStored};
        QCOMPARE(*toFetch, expected);
    }
};

QTEST_GUILESS_MAIN(BacktestTest)
#include "BacktestTest.moc"
