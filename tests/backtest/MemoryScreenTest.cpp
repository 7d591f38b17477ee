/*
 * Checks that screening funds in memory gives the same picks and figures as the SQL-driven
 * backtest over the same stored data. StoredPaths fills a fresh test database with a quarterly
 * plan. MemoryFigures loads one MemoryDate per plan date for the chosen as-of columns, and
 * MemoryScreen runs a rule over a single MemoryDate. The outcomes are compared with
 * Backtest::runDate date by date, then again after Backtest::summarize and Backtest::growth.
 * Further tests check that only the requested columns are read, that a second reader connection
 * leaves the loaded data identical, that CodeKey ordering matches SQLite text comparison, and that
 * any failed query fails the whole load.
 */
#include "MemoryScreen.h"
#include "Backtest.h"
#include "MemoryFigures.h"
#include "StoredPaths.h"

#include <QTest>

#include <cmath>
#include <cstring>

namespace {

// Two optionals match when both are absent, or when both are present and differ by less than 1e-9;
// one present and one absent never match.
bool near(const std::optional<double>& left, const std::optional<double>& right)
{
    if (!left || !right)
        return left.has_value() == right.has_value();
    return std::abs(*left - *right) < 1e-9;
}

// Returns an empty string when all five figures match; otherwise it describes the first mismatch
// by its index and both values, with an absent figure printed as NaN.
QString differenceOf(const PeriodOutcome& left, const PeriodOutcome& right)
{
    const QList<std::pair<std::optional<double>, std::optional<double>>> figures{
        {left.pickMean, right.pickMean},
        {left.categoryMedian, right.categoryMedian},
        {left.categoryMean, right.categoryMean},
        {left.excess, right.excess},
        {left.hitRate, right.hitRate}};
    // The index follows the list above: 0 pickMean, 1 categoryMedian, 2 categoryMean, 3 excess, 4
    // hitRate.
    for (qsizetype i = 0; i < figures.size(); ++i) {
        if (!near(figures.at(i).first, figures.at(i).second))
            return QStringLiteral("figure %1: %2 against %3")
                .arg(i)
                .arg(figures.at(i).first.value_or(NAN))
                .arg(figures.at(i).second.value_or(NAN));
    }
    return {};
}

// Keeps the default rule kind and only sets categories and periods. QStringList::value gives an
// empty string past the end of the list, so a short list leaves every later period unticked; for
// example {"", "", "2"} ticks only the third period, with denominator "2".
BacktestRule rule4433(std::array<bool, Rule4433::CategoryCount> categories, const QStringList& denominators)
{
    BacktestRule rule;
    rule.choices.categories = categories;
    for (int p = 0; p < Rule4433::PeriodCount; ++p) {
        const QString denominator = denominators.value(p);
        rule.choices.periods[p] = {!denominator.isEmpty(), denominator};
    }
    return rule;
}

// Builds a Weighted rule in which category is the screen's display name, top is the number of
// funds to keep, and weights feed the score.
BacktestRule weighted(const QString& category, int top, const FormulaWeights& weights)
{
    BacktestRule rule;
    rule.kind = BacktestRule::Kind::Weighted;
    rule.category = category;
    rule.top = top;
    rule.weights = weights;
    return rule;
}

} // namespace

class MemoryScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // Every date of a series, run over the as-of table by the screens' SQL and over the same figures in
    // memory: the same picks, candidates and figures.
    void picksAndFiguresEqualTheQueriedBacktest_data()
    {
        QTest::addColumn<BacktestRule>("rule");
        // Whether the series picks any fund: a case is only worth its name when it does, or shows it cannot.
        QTest::addColumn<bool>("picksSome");
        const std::array<bool, 6> stockAndAllocation{false, true, true, false, false, false};
        // A default-constructed rule runs with whatever choices BacktestRule starts with.
        QTest::newRow("4433 as it starts") << BacktestRule{} << true;
        // Periods in the order 3y 2y 1y 6m 3m 1m 1w; an empty denominator leaves the period out.
        QTest::newRow("4433 one year at 1/2") << rule4433(stockAndAllocation, {"", "", "2"}) << true;
        QTest::newRow("4433 every period but the week, whose rates are all 0 here")
            << rule4433(stockAndAllocation, {"2", "2", "2", "2", "2", "2"}) << true;
        QTest::newRow("4433 open-end and its kinds, funds pass twice")
            << rule4433({true, true, true, true, false, false}, {"", "2", "2", "", "2"}) << true;
        QTest::newRow("4433 denominator above some categories")
            << rule4433({false, true, false, true, true, false}, {"", "", "5", "", "2"}) << true;
        QTest::newRow("4433 rounded denominator") << rule4433(stockAndAllocation, {"", "2.5", "", "3.5"}) << true;
        // Even with no period ticked, this row expects the series to pick funds.
        QTest::newRow("4433 no period ticked") << rule4433({false, false, false, true, false, false}, {}) << true;
        QTest::newRow("4433 closed-end only")
            << rule4433({false, false, false, false, false, true}, {"", "", "2"}) << false;
        FormulaWeights oneYear;
        oneYear.yinianrate = 1;
        FormulaWeights mixed;
        mixed.zhourate = 0.5;
        mixed.sanyuerate = 0.2;
        mixed.yinianrate = 0.3;
        mixed.sannianrate = 0.1;
        mixed.xiapu = 4;
        // Top 5 by the one-year rate alone, where tied rates decide which funds make the cut.
        QTest::newRow("weighted all, ties in one rate") << weighted(QStringLiteral("合并筛选"), 5, oneYear) << true;
        QTest::newRow("weighted mixed weights") << weighted(QStringLiteral("选开放基金"), 12, mixed) << true;
        QTest::newRow("weighted bonds, top above the category")
            << weighted(QStringLiteral("选债券基金"), 10, mixed) << true;
        QTest::newRow("weighted money market") << weighted(QStringLiteral("选货币基金"), 1, oneYear) << true;
        QTest::newRow("weighted closed-end") << weighted(QStringLiteral("选封闭基金"), 3, oneYear) << false;
        // All weights are zero, yet this row still expects picks.
        QTest::newRow("weighted no weight") << weighted(QStringLiteral("合并筛选"), 4, FormulaWeights{}) << true;
    }
    void picksAndFiguresEqualTheQueriedBacktest()
    {
        QFETCH(BacktestRule, rule);
        QFETCH(bool, picksSome);
        TestDatabase database;
        // Starting before any fund has a year of history, so that the first dates pick nothing.
        const BacktestPlan plan = StoredPaths::quarterly(QDate(2014, 12, 31), 34);
        QVERIFY(plan.refusal.isEmpty());
        StoredPaths::store(database, plan);
        // A failing QVERIFY inside a helper only returns from that helper, so the test checks for
        // failure here and stops before reading a half-filled database.
        if (QTest::currentTestFailed())
            return;
        Database db = database.open();

        MemoryFigures figures(db);
        // One flag for each of the eight as-of columns; setting all of them loads every rate.
        std::array<bool, 8> every{};
        every.fill(true);
        QVERIFY2(figures.load(plan, every), qPrintable(figures.errorString()));
        // The load must produce exactly one MemoryDate for each date of the plan.
        QCOMPARE(qsizetype(figures.dates().size()), plan.dates.size());
        Backtest backtest(db);
        QList<DateOutcome> queried;
        QList<DateOutcome> inMemory;
        int picked = 0;
        for (qsizetype d = 0; d < plan.dates.size(); ++d) {
            const std::optional<DateOutcome> expected =
                backtest.runDate(rule, plan.dates.at(d), plan.holds.at(d), plan.toNext.at(d));
            QVERIFY2(expected, qPrintable(backtest.errorString()));
            const MemoryDate& date = figures.dates()[size_t(d)];
            // The screen reads only the columns the rule says it needs, through needsOf.
            const std::optional<MemoryScreen::Outcome> got = MemoryScreen(date, MemoryScreen::needsOf(rule)).run(rule);
            QVERIFY(got);
            const QString day = plan.dates.at(d).toString(Qt::ISODate);
            QStringList expectedCodes;
            for (const BacktestPick& pick : expected->picks)
                expectedCodes.append(pick.code);
            QStringList gotCodes;
            // A pick is an index into date.funds, which in turn indexes the shared code table; two
            // lookups turn it into a fund code.
            for (const int pick : got->picks)
                gotCodes.append(figures.funds().codes[size_t(date.funds[size_t(pick)])]);
            // Both lists are sorted so they are compared as sets, since the two paths may return
            // picks in different orders.
            expectedCodes.sort();
            gotCodes.sort();
            // A fund that passes within its own kind and within the open-end category is one pick.
            QCOMPARE(QStringList(expectedCodes).removeDuplicates(), 0);
            QVERIFY2(gotCodes == expectedCodes,
                     qPrintable(day + QStringLiteral(": ") + gotCodes.join(' ') + " / " + expectedCodes.join(' ')));
            QCOMPARE(got->date.candidates, expected->candidates);
            QCOMPARE(got->date.nextDate, expected->nextDate);
            const QString held = differenceOf(got->date.outcome, expected->outcome);
            QVERIFY2(held.isEmpty(), qPrintable(day + QStringLiteral(" held ") + held));
            // The return to the next date must exist in both outcomes or in neither; its figures
            // are compared only when it exists.
            QCOMPARE(got->date.toNextDate.has_value(), expected->toNextDate.has_value());
            if (expected->toNextDate) {
                const QString next = differenceOf(*got->date.toNextDate, *expected->toNextDate);
                QVERIFY2(next.isEmpty(), qPrintable(day + QStringLiteral(" to the next date ") + next));
            }
            picked += int(gotCodes.size());
            queried.append(*expected);
            inMemory.append(got->date);
        }
        // Ties the data row's picksSome flag to the actual result, so a row named for picking
        // nothing also fails if it picks something.
        QCOMPARE(picked > 0, picksSome);
        // Both summaries use the same plan.leftOut, so any difference can only come from the
        // per-date outcomes.
        const SeriesSummary expectedSummary = Backtest::summarize(queried, plan.leftOut);
        const SeriesSummary gotSummary = Backtest::summarize(inMemory, plan.leftOut);
        QVERIFY(near(gotSummary.meanExcess, expectedSummary.meanExcess));
        QVERIFY(near(gotSummary.positiveShare, expectedSummary.positiveShare));
        QVERIFY(near(gotSummary.meanHitRate, expectedSummary.meanHitRate));
        const QList<GrowthPoint> expectedGrowth = Backtest::growth(queried);
        const QList<GrowthPoint> gotGrowth = Backtest::growth(inMemory);
        QCOMPARE(gotGrowth.size(), expectedGrowth.size());
        // Only the final growth point is compared, after the sizes have been shown to match.
        QVERIFY(near(gotGrowth.constLast().picks, expectedGrowth.constLast().picks));
        QVERIFY(near(gotGrowth.constLast().median, expectedGrowth.constLast().median));
    }

    // Only the columns asked for are read, over the funds that had started on the date.
    void readsOnlyTheColumnsAskedFor()
    {
        TestDatabase database;
        const BacktestPlan plan = StoredPaths::quarterly();
        StoredPaths::store(database, plan);
        if (QTest::currentTestFailed())
            return;
        Database db = database.open();
        MemoryFigures figures(db);
        std::array<bool, 8> oneYear{};
        // The position of yinianrate among the as-of columns decides which slot of the flag array
        // is set.
        const int column = int(asOfColumns().indexOf(QStringLiteral("yinianrate")));
        oneYear[size_t(column)] = true;
        QVERIFY(figures.load(plan, oneYear));
        const MemoryDate& first = figures.dates().front();
        for (int c = 0; c < 8; ++c)
            QCOMPARE(first.rates[size_t(c)].size(), c == column ? first.funds.size() : size_t(0));
        // The funds that started on 2022-08-15 are not yet candidates on 2022-03-31.
        QCOMPARE(first.funds.size(), size_t(36));
        // hasRates stays true even when only one column was loaded.
        QVERIFY(first.hasRates);
    }

    // A second connection reading beside the first, or one that does not open, changes nothing read.
    void readersShareTheReadsWithoutChangingThem_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("second reader") << true;
        QTest::newRow("second reader does not open") << false;
    }
    void readersShareTheReadsWithoutChangingThem()
    {
        QFETCH(bool, opens);
        TestDatabase database;
        const BacktestPlan plan = StoredPaths::quarterly(QDate(2014, 12, 31), 34);
        StoredPaths::store(database, plan);
        if (QTest::currentTestFailed())
            return;
        Database db = database.open();
        std::array<bool, 8> every{};
        every.fill(true);
        MemoryFigures alone(db);
        QVERIFY2(alone.load(plan, every), qPrintable(alone.errorString()));
        int opened = 0;
        // The factory is handed a second connection to open and reports whether it succeeded. When
        // it returns false, the load must still succeed and yield the same data. Either way it
        // must be called exactly once.
        MemoryFigures shared(db, [&](Database& reader) {
            ++opened;
            return opens && reader.open(database.path(), database.settings().databaseKey);
        });
        QVERIFY2(shared.load(plan, every), qPrintable(shared.errorString()));
        QCOMPARE(opened, 1);
        QCOMPARE(shared.dates().size(), alone.dates().size());
        // Fund records are compared byte for byte, so equal NaN bit patterns count as equal. The
        // four-iterator std::equal also requires both lists to have the same length.
        const auto sameReturns = [](const MemoryReturns& left, const MemoryReturns& right) {
            return std::equal(left.funds.begin(), left.funds.end(), right.funds.begin(), right.funds.end(),
                              [](const MemoryReturns::Fund& a, const MemoryReturns::Fund& b) {
                                  return std::memcmp(&a, &b, sizeof a) == 0;
                              });
        };
        for (size_t d = 0; d < alone.dates().size(); ++d) {
            const MemoryDate& expected = alone.dates()[d];
            const MemoryDate& got = shared.dates()[d];
            const QByteArray day = expected.day.toString(Qt::ISODate).toLatin1();
            QVERIFY2(got.day == expected.day && got.funds == expected.funds && got.leibie == expected.leibie, day);
            QVERIFY2(got.rates == expected.rates && got.hasRates == expected.hasRates, day);
            QVERIFY2(sameReturns(got.held, expected.held), day);
            QVERIFY2(got.toNextReturns.has_value() == expected.toNextReturns.has_value(), day);
            if (expected.toNextReturns)
                QVERIFY2(sameReturns(*got.toNextReturns, *expected.toNextReturns), day);
        }
    }

    // Codes pair a range's rows with the funds in the order SQLite sorts text, whatever their length.
    void codeKeysOrderAsSqliteSortsText()
    {
        TestDatabase database;
        Database db = database.open();
        // The codes differ in length, share prefixes, run past eight bytes, include non-ASCII text
        // and differ only in letter case.
        const QStringList codes{"000001",   "000002",    "00000",     "0000011", "12345678", "123456789", "1234567",
                                "12345679", "12345678A", "12345678B", "基金A",   "ab",       "Ab",        "z"};
        for (const QString& left : codes) {
            for (const QString& right : codes) {
                // SQLite compares text with its default BINARY collation, and each comparison
                // yields 1 or 0.
                const auto sqlite = db.query(QStringLiteral("select ?1 < ?2, ?1 = ?2"), {left, right});
                QVERIFY2(sqlite, qPrintable(db.errorString()));
                // Keys are built from UTF-8 bytes, the same bytes SQLite compares.
                const CodeKey a = CodeKey::of(left.toUtf8());
                const CodeKey b = CodeKey::of(right.toUtf8());
                const QByteArray pair = (left + QStringLiteral(" / ") + right).toUtf8();
                QVERIFY2((a < b) == (sqlite->value(0, 0).toLongLong() == 1), pair);
                QVERIFY2((a == b) == (sqlite->value(0, 1).toLongLong() == 1), pair);
            }
        }
    }

    // A query that fails on either connection fails the load, whichever connection ran it.
    void aFailedReadFailsTheLoad()
    {
        TestDatabase database;
        const BacktestPlan plan = StoredPaths::quarterly();
        StoredPaths::store(database, plan);
        if (QTest::currentTestFailed())
            return;
        Database db = database.open();
        // Without the table of ranges every read fails on both connections.
        QVERIFY(db.exec(QStringLiteral("drop table qujiangengxin")));
        MemoryFigures figures(
            db, [&](Database& reader) { return reader.open(database.path(), database.settings().databaseKey); });
        std::array<bool, 8> every{};
        every.fill(true);
        // The error must name the missing table, and no partially loaded dates may remain.
        QVERIFY(!figures.load(plan, every));
        QVERIFY2(figures.errorString().contains(QStringLiteral("qujiangengxin")), qPrintable(figures.errorString()));
        QVERIFY(figures.dates().empty());
    }
};

QTEST_GUILESS_MAIN(MemoryScreenTest)
#include "MemoryScreenTest.moc"
