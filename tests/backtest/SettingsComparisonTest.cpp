/*
 * Tests how a base backtest rule is varied into settings and how those settings are compared. The
 * cases cover parsed variations and their refusals, the round trip of weighted setting texts, and
 * the rank correlation. They also cover ranking by in-sample mean excess with its verdict and base
 * place, and full runs over stored ranges. A full run checks each setting's training and test
 * figures against Backtest::runDate run date by date and reduced by figuresOf. Ranges are stored
 * through StoredPaths before a database connection is opened for the comparison.
 */
#include "SettingsComparison.h"
#include "Backtest.h"
#include "SettingVariation.h"
#include "StoredPaths.h"

#include <QTest>

#include <atomic>
#include <cmath>

namespace {

// Two absent figures agree, an absent and a present one never do, and two present ones agree
// within 1e-9.
bool near(const std::optional<double>& left, const std::optional<double>& right)
{
    if (!left || !right)
        return left.has_value() == right.has_value();
    return std::abs(*left - *right) < 1e-9;
}

BacktestRule weightedOneYear()
{
    BacktestRule rule;
    rule.kind = BacktestRule::Kind::Weighted;
    rule.weights.yinianrate = 1;
    return rule;
}

// 4433 rule with every period cleared and only one year ticked, denominator "4", so turning 1y off
// leaves no period ticked.
BacktestRule oneYearOnly()
{
    BacktestRule rule;
    for (Rule4433::PeriodChoice& period : rule.choices.periods)
        period = {};
    rule.choices.periods[size_t(Rule4433::Period::OneYear)] = {true, QStringLiteral("4")};
    return rule;
}

// Sets only the text, the in- and out-of-sample mean excess and the base flag, enough for the
// ranking tests below.
SettingFigures setting(const QString& text, std::optional<double> in, std::optional<double> out, bool isBase = false)
{
    SettingFigures made;
    made.text = text;
    made.in.summary.meanExcess = in;
    made.out.summary.meanExcess = out;
    made.isBase = isBase;
    return made;
}

// The series' figures as the one-setting backtest gives them, date by date over the as-of table.
SeriesFigures queried(Database& db, const BacktestRule& rule, const BacktestPlan& plan)
{
    // Runs each date on its own, taking its hold and next-date entries from the same index. A
    // failing date aborts the program through qFatal, so a failure is never read as a figure.
    Backtest backtest(db);
    QList<DateOutcome> outcomes;
    for (qsizetype d = 0; d < plan.dates.size(); ++d) {
        const std::optional<DateOutcome> outcome =
            backtest.runDate(rule, plan.dates.at(d), plan.holds.at(d), plan.toNext.at(d));
        if (!outcome)
            qFatal("%s", qPrintable(backtest.errorString()));
        outcomes.append(*outcome);
    }
    return SettingsComparison::figuresOf(outcomes, plan.leftOut);
}

} // namespace

class SettingsComparisonTest : public QObject
{
    Q_OBJECT

private slots:
    void variesTheBaseSetting_data()
    {
        QTest::addColumn<BacktestRule>("base");
        QTest::addColumn<QString>("variation");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The 4433 rule starts with 2y:4,1y:4,6m:3,3m:3,1m:3.
        QTest::newRow("ranges of three periods")
            << BacktestRule{} << "2y:3-5,1y:3-5,6m:2-4" << 27 << "2y:3,1y:3,6m:2,3m:3,1m:3"
            << "2y:5,1y:5,6m:4,3m:3,1m:3";
        // 2y:4,6 gives 2, 1m:off,2 gives 2, and 1w:3 adds a period the base lacks, so 2 × 2 × 1 =
        // 4. The first setting drops 1m; every setting carries 1w.
        QTest::newRow("lists, a period left out and one added")
            << BacktestRule{} << "2y:4,6;1m:off,2;1w:3" << 4 << "2y:4,1y:4,6m:3,3m:3,1w:3"
            << "2y:6,1y:4,6m:3,3m:3,1m:2,1w:3";
        // Repeats collapse: 3, 3 and the range 2-3 give 3 and 2, kept in the order first seen.
        QTest::newRow("repeated values once") << oneYearOnly() << "1y:3,3,2-3" << 2 << "1y:3"
                                              << "1y:2";
        // 10⁴ = 10000 settings are still accepted; 1m keeps the base's 3 throughout.
        QTest::newRow("ten thousand") << BacktestRule{} << "2y:1-10,1y:1-10,6m:1-10,3m:1-10" << 10000
                                      << "2y:1,1y:1,6m:1,3m:1,1m:3"
                                      << "2y:10,1y:10,6m:10,3m:10,1m:3";
        // Weighted texts list top and all eight weights in key order, with the base's yinian 1
        // kept; 2 × 3 = 6 settings.
        QTest::newRow("weighted top and a weight")
            << weightedOneYear() << "top:10,20;zhou:0,5,15" << 6
            << "top:10,zhou:0,yue:0,sanyue:0,liuyue:0,yinian:1,ernian:0,sannian:0"
            << "top:20,zhou:15,yue:0,sanyue:0,liuyue:0,yinian:1,ernian:0,sannian:0";
        // Fractions are written as given, and top stays at the default 10.
        QTest::newRow("weighted fractions") << weightedOneYear() << "yinian:0.5,0.25" << 2
                                            << "top:10,zhou:0,yue:0,sanyue:0,liuyue:0,yinian:0.5,ernian:0,"
                                               "sannian:0"
                                            << "top:10,zhou:0,yue:0,sanyue:0,liuyue:0,yinian:0.25,ernian:0,"
                                               "sannian:0";
    }
    void variesTheBaseSetting()
    {
        QFETCH(BacktestRule, base);
        QFETCH(QString, variation);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const SettingVariation::Settings varied = SettingVariation::vary(base, variation);
        QVERIFY2(varied.error.isEmpty(), qPrintable(varied.error));
        QCOMPARE(varied.settings.size(), count);
        QCOMPARE(varied.settings.constFirst().text, first);
        QCOMPARE(varied.settings.constLast().text, last);
        // Each setting's text is its rule's.
        for (const SettingVariation::Setting& setting : {varied.settings.constFirst(), varied.settings.constLast()})
            QCOMPARE(SettingVariation::textOf(setting.rule), setting.text);
    }

    void refusesImpossibleVariations_data()
    {
        QTest::addColumn<BacktestRule>("base");
        QTest::addColumn<QString>("variation");
        QTest::addColumn<QString>("message");
        // Separators and spaces alone count as nothing given.
        QTest::newRow("empty") << BacktestRule{} << " ; "
                               << "没有给出要变的设置";
        QTest::newRow("unknown period") << BacktestRule{} << "5y:3"
                                        << "四四三三筛选法没有期间 5y";
        // A weighted key is just an unknown period to a 4433 rule.
        QTest::newRow("weighted key for 4433") << BacktestRule{} << "top:10"
                                               << "四四三三筛选法没有期间 top";
        QTest::newRow("denominator 0") << BacktestRule{} << "2y:0"
                                       << "2y 的分母 0 不可能";
        QTest::newRow("denominator not a number") << BacktestRule{} << "2y:3,x"
                                                  << "2y 的分母 x 不可能";
        QTest::newRow("reversed range") << BacktestRule{} << "2y:5-3"
                                        << "范围 5-3";
        QTest::newRow("key twice") << BacktestRule{} << "2y:3,2y:4"
                                   << "2y 出现了两次";
        // A value before any key is refused, not dropped.
        QTest::newRow("value without key") << BacktestRule{} << "3,2y:4"
                                           << "3 前面缺少";
        // Turning off the one ticked period leaves none, which is refused.
        QTest::newRow("no period left") << oneYearOnly() << "1y:off"
                                        << "一个期间也没有勾选";
        // 10 × 10 × 10 × 10 × 2 = 20000 settings, one row above the accepted 10000.
        QTest::newRow("over ten thousand") << BacktestRule{} << "2y:1-10,1y:1-10,6m:1-10,3m:1-10,1m:1-2"
                                           << "给出的设置超过 10000 个";
        QTest::newRow("period for weighted") << weightedOneYear() << "2y:3"
                                             << "加权筛选法没有 2y";
        // One bad value refuses the whole variation, though top 10 alone would pass.
        QTest::newRow("top 0") << weightedOneYear() << "top:0,10"
                               << "top 的值 0 必须是 1 到 100 的整数";
        QTest::newRow("top fraction") << weightedOneYear() << "top:2.5"
                                      << "top 的值 2.5";
        QTest::newRow("weight no number") << weightedOneYear() << "zhou:abc"
                                          << "zhou 的值 abc 不是不小于 0 的数";
    }
    void refusesImpossibleVariations()
    {
        QFETCH(BacktestRule, base);
        QFETCH(QString, variation);
        QFETCH(QString, message);
        const SettingVariation::Settings varied = SettingVariation::vary(base, variation);
        QVERIFY2(varied.error.contains(message), qPrintable(varied.error));
        QVERIFY(varied.error.startsWith(QStringLiteral("--vary 不对：")));
        QVERIFY(varied.settings.isEmpty());
    }

    // weightsOf reads one setting's text, one value per key. A negative weight reads, but top 0, a
    // fractional top, an unknown key, a non-number or empty text give nothing.
    void weightsReadAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two weights") << "zhou:5,yinian:0.1" << true;
        QTest::newRow("negative") << "ernian:-0.3" << true;
        QTest::newRow("with the top") << "top:20,yinian:1" << true;
        QTest::newRow("top 0") << "top:0,yinian:1" << false;
        QTest::newRow("top fraction") << "top:1.5,yinian:1" << false;
        QTest::newRow("unknown period") << "xiapu:1" << false;
        QTest::newRow("no number") << "zhou:x" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void weightsReadAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<SettingVariation::WeightedSetting> read = SettingVariation::weightsOf(text);
        QCOMPARE(read.has_value(), valid);
        if (!valid)
            return;
        BacktestRule rule;
        rule.kind = BacktestRule::Kind::Weighted;
        rule.weights = read->weights;
        // A text without top keeps the rule's default top, which the written text then carries, so
        // the reread top must be the rule's.
        rule.top = read->top.value_or(rule.top);
        // The setting's text reads back as the same weights and top.
        const QString written = SettingVariation::textOf(rule);
        const std::optional<SettingVariation::WeightedSetting> again = SettingVariation::weightsOf(written);
        QVERIFY(again);
        QVERIFY(again->weights == read->weights);
        QCOMPARE(again->top, std::optional<int>(rule.top));
        // Each item as given must appear verbatim in the written text, so 0.1 and -0.3 keep the
        // form they were written in.
        for (const QString& item : text.split(QLatin1Char(',')))
            QVERIFY2(written.contains(item), qPrintable(written));
    }

    void rankCorrelationOfHandWorkedPairs_data()
    {
        QTest::addColumn<std::vector<double>>("left");
        QTest::addColumn<std::vector<double>>("right");
        QTest::addColumn<double>("expected"); // NaN: none
        // Only the order counts: 10, 20, 40 ranks exactly like 1, 2, 3.
        QTest::newRow("same order") << std::vector<double>{1, 2, 3} << std::vector<double>{10, 20, 40} << 1.0;
        QTest::newRow("reversed") << std::vector<double>{1, 2, 3} << std::vector<double>{3, 2, -1} << -1.0;
        // Ranks 1, 2.5, 2.5, 4 against 1, 3, 2, 4: 4.5 / sqrt(4.5 * 5).
        QTest::newRow("ties share their rank")
            << std::vector<double>{1, 2, 2, 3} << std::vector<double>{1, 3, 2, 4} << 4.5 / std::sqrt(22.5);
        // A side that does not vary has no spread, so there is no correlation.
        QTest::newRow("one side does not vary")
            << std::vector<double>{1, 2, 3} << std::vector<double>{5, 5, 5} << qQNaN();
        QTest::newRow("one pair") << std::vector<double>{1} << std::vector<double>{2} << qQNaN();
    }
    void rankCorrelationOfHandWorkedPairs()
    {
        QFETCH(std::vector<double>, left);
        QFETCH(std::vector<double>, right);
        QFETCH(double, expected);
        const std::optional<double> got = SettingsComparison::rankCorrelation(left, right);
        // A figure must come back exactly when the expected value is not NaN.
        QCOMPARE(got.has_value(), !std::isnan(expected));
        if (got)
            QVERIFY2(near(got, expected), qPrintable(QString::number(*got)));
    }

    // In-sample excesses 3, 2, 1 against out-of-sample 1, 3, 2: the best in sample is last out of sample.
    void ranksBySampleAndSaysWhereTheBestLands()
    {
        // Settings sort by in-sample excess, highest first; "none", lacking an in-sample figure,
        // goes last. rankedIn counts the 3 with an in-sample figure, rankedOut all 4. Out of
        // sample the order is b 3, c 2, a 1, none 0.5, so a, best in sample, is 3rd; b is 2nd of 3
        // in and 1st of 4 out.
        const Comparison comparison = SettingsComparison::rank(
            {setting(QStringLiteral("b"), 2, 3, true), setting(QStringLiteral("none"), std::nullopt, 0.5),
             setting(QStringLiteral("a"), 3, 1), setting(QStringLiteral("c"), 1, 2)});
        QStringList order;
        for (const SettingFigures& ranked : comparison.ranked)
            order.append(ranked.text);
        QCOMPARE(order, (QStringList{"a", "b", "c", "none"}));
        QCOMPARE(comparison.rankedIn, 3);
        QCOMPARE(comparison.rankedOut, 4);
        QCOMPARE(comparison.verdict, QStringLiteral("样本内最好的设置，样本外排第 3 / 4"));
        QCOMPARE(comparison.basePlace, QStringLiteral("默认设置 b：样本内排第 2 / 3，样本外排第 1 / 4"));
        // Ranks 3, 2, 1 against 1, 3, 2 of the settings with both figures.
        QVERIFY(near(comparison.rankCorrelation, -0.5));
        // A setting without an in-sample figure gets place 0, not a number after the others.
        QCOMPARE(comparison.ranked.constLast().inPlace, 0);
    }

    void equalExcessesShareTheirPlace()
    {
        // a and b tie at 2 and both take place 1; c follows at place 3, not 2. Out of sample c's 5
        // leads and a ties b at 1, so the best in sample is 2nd of 3: out-of-sample ties share the
        // better place too.
        const Comparison comparison =
            SettingsComparison::rank({setting(QStringLiteral("a"), 2, 1), setting(QStringLiteral("b"), 2, 1),
                                      setting(QStringLiteral("c"), 1, 5)});
        QCOMPARE(comparison.ranked.at(0).inPlace, 1);
        QCOMPARE(comparison.ranked.at(1).inPlace, 1);
        QCOMPARE(comparison.ranked.at(2).inPlace, 3);
        QCOMPARE(comparison.verdict, QStringLiteral("样本内最好的设置，样本外排第 2 / 3"));
    }

    // Each setting's figures over the training and the test dates equal those of the one-setting backtest.
    void everySettingEqualsItsOwnBacktest_data()
    {
        QTest::addColumn<BacktestRule>("base");
        QTest::addColumn<QString>("variation");
        QTest::newRow("4433") << BacktestRule{} << "2y:2-3,1y:2-4,6m:off,2";
        QTest::newRow("weighted") << weightedOneYear() << "top:3,8;sanyue:0,2;ernian:0,0.5";
    }
    void everySettingEqualsItsOwnBacktest()
    {
        QFETCH(BacktestRule, base);
        QFETCH(QString, variation);
        TestDatabase database;
        // Training takes six quarterly dates from FirstDate. The test plan starts six quarters
        // later and takes five, so no date is in both.
        const BacktestPlan train = StoredPaths::quarterly(StoredPaths::FirstDate, 6);
        const BacktestPlan test = StoredPaths::quarterly(seriesDate(StoredPaths::FirstDate, Spacing::Quarter, 6), 5);
        StoredPaths::store(database, train);
        StoredPaths::store(database, test);
        // A QVERIFY2 failing inside store only returns from that helper, so the test checks for a
        // failure itself before going on.
        if (QTest::currentTestFailed())
            return;
        const SettingVariation::Settings varied = SettingVariation::vary(base, variation);
        QVERIFY2(varied.error.isEmpty(), qPrintable(varied.error));
        Database db = database.open();
        SettingsComparison comparison(db);
        const std::optional<Comparison> compared = comparison.run(base, varied.settings, train, test);
        QVERIFY2(compared, qPrintable(comparison.errorString()));
        // The base setting is not among the varied ones here: it is compared all the same.
        QCOMPARE(compared->ranked.size(), varied.settings.size() + 1);
        // Exactly one setting is flagged as the base.
        QCOMPARE(int(std::count_if(compared->ranked.begin(), compared->ranked.end(),
                                   [](const SettingFigures& figures) { return figures.isBase; })),
                 1);
        // Places never fall along the ranking, except where a setting has place 0 for lacking an
        // in-sample figure.
        for (qsizetype i = 1; i < compared->ranked.size(); ++i) {
            QVERIFY(compared->ranked.at(i - 1).inPlace <= compared->ranked.at(i).inPlace ||
                    compared->ranked.at(i).inPlace == 0);
        }
        QList<SettingVariation::Setting> all = varied.settings;
        // The base is checked too, found by the same text textOf gives it.
        all.append({base, SettingVariation::textOf(base)});
        for (const SettingVariation::Setting& setting : all) {
            const auto found =
                std::find_if(compared->ranked.begin(), compared->ranked.end(),
                             [&](const SettingFigures& figures) { return figures.text == setting.text; });
            QVERIFY2(found != compared->ranked.end(), qPrintable(setting.text));
            // Training figures are read from in and test figures from out, each against the same
            // plan run one setting at a time.
            for (const auto& [plan, got] : {std::pair{&train, &found->in}, std::pair{&test, &found->out}}) {
                const SeriesFigures expected = queried(db, setting.rule, *plan);
                QVERIFY2(near(got->summary.meanExcess, expected.summary.meanExcess), qPrintable(setting.text));
                QVERIFY2(near(got->summary.positiveShare, expected.summary.positiveShare), qPrintable(setting.text));
                QVERIFY2(near(got->summary.meanHitRate, expected.summary.meanHitRate), qPrintable(setting.text));
                QVERIFY2(near(got->growth, expected.growth), qPrintable(setting.text));
            }
        }
        // Not every setting lands on the same figure, or the ranking would show nothing.
        QVERIFY(compared->ranked.constFirst().in.summary.meanExcess !=
                compared->ranked.constLast().in.summary.meanExcess);
    }

    // A run cancelled part way leaves the settings not yet run and gives no comparison and no error; the
    // same connection then compares as before.
    void aCancelledRunStopsBetweenSettings()
    {
        TestDatabase database;
        const BacktestPlan train = StoredPaths::quarterly(StoredPaths::FirstDate, 6);
        const BacktestPlan test = StoredPaths::quarterly(seriesDate(StoredPaths::FirstDate, Spacing::Quarter, 6), 5);
        StoredPaths::store(database, train);
        StoredPaths::store(database, test);
        if (QTest::currentTestFailed())
            return;
        // 8 × 8 = 64 settings, many more than the five times the callback answers no.
        const SettingVariation::Settings varied =
            SettingVariation::vary(BacktestRule{}, QStringLiteral("2y:2-9,1y:2-9"));
        QVERIFY(varied.error.isEmpty());
        Database db = database.open();
        SettingsComparison comparison(db);
        std::atomic<int> asked = 0;
        // The callback counts its calls and reports cancelled from the sixth on.
        comparison.setCancelled([&asked] { return ++asked > 5; });
        QVERIFY(!comparison.run(BacktestRule{}, varied.settings, train, test));
        // A cancelled run gives no comparison and leaves errorString empty, which tells a
        // cancellation apart from a failure.
        QVERIFY2(comparison.errorString().isEmpty(), qPrintable(comparison.errorString()));
        QVERIFY(asked > 5);

        // With the callback answering no, the same object and connection must run the full
        // comparison.
        comparison.setCancelled([] { return false; });
        const std::optional<Comparison> compared = comparison.run(BacktestRule{}, varied.settings, train, test);
        QVERIFY2(compared, qPrintable(comparison.errorString()));
        // The base setting, 2y:4 and 1y:4, is one of the 64.
        QCOMPARE(compared->ranked.size(), varied.settings.size());
    }
};

QTEST_GUILESS_MAIN(SettingsComparisonTest)
#include "SettingsComparisonTest.moc"
