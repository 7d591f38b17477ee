/*
 * Tests `Rule4433` against fixture funds, from its portion arithmetic, through single-category
 * passes (`runPass`), up to full runs. A category's candidates are its funds of that `leibie`
 * without `fengbi` set. For each ticked period, the portion K is the candidate count divided by
 * the rounded denominator. The K-th best rate is the cut-off, and a fund passes only strictly
 * above it. A fund must pass every ticked period. Results come out by one-year rate, best first,
 * and a run over several categories merges the passes and reports one outcome.
 */
#include "Rule4433.h"
#include "Rule4433Funds.h"

#include <QTest>

using Category = Rule4433::Category;
using Outcome = Rule4433::Outcome;

namespace {

// Twelve allocation funds for the initial choices (2y, 1y at 1/4: K = 3; 6m, 3m, 1m at 1/3: K = 4).
// G01 and G02 lead every period, G03 is third (the 1/4 cut-off) and G04 fourth (the 1/3 cut-off).
QList<FixtureFund> allocationFunds()
{
    QList<FixtureFund> funds = leadingAllocationFunds();
    // G05 to G12 take 1 in every period so they rank below G04. The arg call pads the number to
    // two digits.
    for (int i = 5; i <= 12; ++i)
        funds.append(evenFund(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), 1, 1, 1, 2));
    return funds;
}

// Funds of one category with only a two-year rate; the one-year rate falls with the code so results
// come in code order.
QList<FixtureFund> twoYearFunds(const QList<double>& rates, int leibie = 1)
{
    QList<FixtureFund> funds;
    for (int i = 0; i < rates.size(); ++i) {
        // Codes start at F1.
        funds.append({.code = QStringLiteral("F%1").arg(i + 1),
                      .yinianrate = 100.0 - i,
                      .ernianrate = rates[i],
                      .leibie = leibie});
    }
    return funds;
}

std::array<Rule4433::PeriodChoice, Rule4433::PeriodCount> onlyTwoYears(const QString& denominator)
{
    // Only the two-year entry is set, with the given denominator. The other periods keep their
    // default value.
    std::array<Rule4433::PeriodChoice, Rule4433::PeriodCount> periods;
    periods[size_t(Rule4433::Period::TwoYears)] = {true, denominator};
    return periods;
}

} // namespace

class Rule4433Test : public QObject
{
    Q_OBJECT

private slots:
    void portion_data();
    void portion();
    void cutOff_data();
    void cutOff();
    void initialChoices();
    void screening_data();
    void screening();
    void duplicateRowsStay();
};

// 103/4 is 25.75, and the whole part 25 is kept. Denominators round half to even (2.5 to 2, 3.5 to
// 4, 0.5 to 0), and 0 is refused like text, empty or negative input. " 3分之1" reads its leading
// number 3, so 10/3 gives 3. A denominator larger than the count gives 0, which is not a refusal.
void Rule4433Test::portion_data()
{
    QTest::addColumn<qint64>("candidates");
    QTest::addColumn<QString>("denominator");
    QTest::addColumn<qint64>("expected"); // -1: the denominator is refused

    QTest::newRow("worked example") << qint64(103) << QStringLiteral("4") << qint64(25);
    QTest::newRow("2.5 rounds to 2") << qint64(10) << QStringLiteral("2.5") << qint64(5);
    QTest::newRow("3.5 rounds to 4") << qint64(10) << QStringLiteral("3.5") << qint64(2);
    QTest::newRow("0.6 rounds to 1") << qint64(10) << QStringLiteral("0.6") << qint64(10);
    QTest::newRow("leading number") << qint64(10) << QStringLiteral(" 3分之1") << qint64(3);
    QTest::newRow("fewer funds than denominator") << qint64(3) << QStringLiteral("4") << qint64(0);
    QTest::newRow("huge") << qint64(3) << QStringLiteral("1e300") << qint64(0);
    QTest::newRow("0") << qint64(10) << QStringLiteral("0") << qint64(-1);
    QTest::newRow("text") << qint64(10) << QStringLiteral("abc") << qint64(-1);
    QTest::newRow("empty") << qint64(10) << QString() << qint64(-1);
    QTest::newRow("negative") << qint64(10) << QStringLiteral("-3") << qint64(-1);
    QTest::newRow("0.5 rounds to 0") << qint64(10) << QStringLiteral("0.5") << qint64(-1);
}

void Rule4433Test::portion()
{
    QFETCH(qint64, candidates);
    QFETCH(QString, denominator);
    QFETCH(qint64, expected);
    // `value_or(-1)` maps a refused denominator to -1 so one column covers both cases.
    QCOMPARE(Rule4433::portion(candidates, denominator).value_or(-1), expected);
}

// A rate of 0 counts as having no figure, and such funds rank last. Tracing the first row: 4 funds
// at 2 give K=2, the ranks are 50,40,40,30, the cut-off is 40, and only F1 is strictly above. In
// the negative row the ranks are -5,-10,-20 and then F3, so the cut-off is -10 and F3's 0 fails.
void Rule4433Test::cutOff_data()
{
    QTest::addColumn<QList<double>>("rates");
    QTest::addColumn<QString>("denominator");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("passed");

    QTest::newRow("equal to cut-off excluded")
        << QList<double>{50, 40, 40, 30} << QStringLiteral("2") << Outcome::Found << QStringList{"F1"};
    QTest::newRow("no figure sorts last")
        << QList<double>{0, 50, 40, 30} << QStringLiteral("2") << Outcome::Found << QStringList{"F2"};
    // A fund without the figure ranks last and never passes the period, whatever the cut-off.
    QTest::newRow("cut-off -100 filters out just the funds without figure")
        << QList<double>{50, 0, 0, 0} << QStringLiteral("2") << Outcome::Found << QStringList{"F1"};
    // Six funds at 2 give K=3. The third-ranked fund has no figure, so the cut-off is -100 and
    // -99.5 still passes.
    QTest::newRow("cut-off -100 keeps every fund with a figure")
        << QList<double>{50, -99.5, 0, 0, 0, 0} << QStringLiteral("2") << Outcome::Found << QStringList{"F1", "F2"};
    QTest::newRow("negative cut-off, fund without figure fails")
        << QList<double>{-5, -10, 0, -20} << QStringLiteral("2") << Outcome::Found << QStringList{"F1"};
    QTest::newRow("only funds without figure left")
        << QList<double>{0, 0, 0, 0} << QStringLiteral("2") << Outcome::NoFund << QStringList{};
    QTest::newRow("2.5 rounds to 2") << QList<double>{50, 40, 30, 20} << QStringLiteral("2.5") << Outcome::Found
                                     << QStringList{"F1"};
    // Twelve funds at a rounded 4 give K=3, so the cut-off is 100.
    QTest::newRow("3.5 rounds to 4") << QList<double>{120, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10}
                                     << QStringLiteral("3.5") << Outcome::Found << QStringList{"F1", "F2"};
    // A cut-off that nobody beats gives NoFund. TooFewFunds is kept for K=0.
    QTest::newRow("all equal") << QList<double>{40, 40, 40, 40} << QStringLiteral("2") << Outcome::NoFund
                               << QStringList{};
    QTest::newRow("K = 0") << QList<double>{50, 40, 30} << QStringLiteral("4") << Outcome::TooFewFunds << QStringList{};
    QTest::newRow("empty category") << QList<double>{} << QStringLiteral("1") << Outcome::TooFewFunds << QStringList{};
    QTest::newRow("denominator 0") << QList<double>{50, 40} << QStringLiteral("0") << Outcome::BadDenominator
                                   << QStringList{};
    QTest::newRow("denominator text") << QList<double>{50, 40} << QStringLiteral("abc") << Outcome::BadDenominator
                                      << QStringList{};
    QTest::newRow("denominator 0.5") << QList<double>{50, 40} << QStringLiteral("0.5") << Outcome::BadDenominator
                                     << QStringList{};
}

void Rule4433Test::cutOff()
{
    QFETCH(QList<double>, rates);
    QFETCH(QString, denominator);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, passed);

    TestDatabase database;
    // X1 and X2, at 99, would top the list, and they do not count towards K either. With them
    // counted, the "K = 0" row would have 5/4=1.
    QVERIFY(insertFunds(database, twoYearFunds(rates)));
    // Funds of other categories never take part.
    QVERIFY(insertFunds(database, {{.code = "X1", .ernianrate = 99, .leibie = 2},
                                   {.code = "X2", .ernianrate = 99, .leibie = 1, .fengbi = 1}}));
    Database db = database.open();
    Rule4433 rule(db);
    const auto pass = rule.runPass(Category::Stock, onlyTwoYears(denominator));
    QVERIFY2(pass, qPrintable(rule.errorString()));
    QCOMPARE(pass->outcome, outcome);
    QCOMPARE(columnTexts(pass->funds, 0), passed);
}

// Tracing the initial choices: two years and one year at 1/4 give K=3, with G03's rates as
// cut-offs, so only G01 and G02 pass. Six, three and one month at 1/3 give K=4, with cut-off G04's
// 6, so G01 to G03 pass. Only G01 and G02 pass every period.
void Rule4433Test::initialChoices()
{
    TestDatabase database;
    QVERIFY(insertFunds(database, allocationFunds()));
    // A bond fund and a closed-end allocation fund that would lead their own lists are not candidates.
    QVERIFY(insertFunds(database, {{.code = "B01",
                                    .yuerate = 99,
                                    .sanyuerate = 99,
                                    .liuyuerate = 99,
                                    .yinianrate = 99,
                                    .ernianrate = 99,
                                    .leibie = 3},
                                   {.code = "C01",
                                    .yuerate = 99,
                                    .sanyuerate = 99,
                                    .liuyuerate = 99,
                                    .yinianrate = 99,
                                    .ernianrate = 99,
                                    .leibie = 2,
                                    .fengbi = 1}}));
    // B01 and C01 stay out even though they would lead every period.
    Database db = database.open();
    Rule4433 rule(db);
    const auto result = rule.run(Rule4433::Choices::initial());
    QVERIFY2(result, qPrintable(rule.errorString()));
    QCOMPARE(result->outcome, Outcome::Found);
    const QueryResult& funds = result->funds;
    QCOMPARE(columnTexts(funds, 0), QStringList({"G02", "G01"})); // best one-year rate first
    // Display headers, then the raw yinianrate, with the category column last.
    QCOMPARE(funds.columns, QStringList({"基金代码", "基金名", "单位净值", "星级评价", "周增长率", "月增长率",
                                         "六月增长率", "一年增长率", "两年增长率", "风险评价", "总增长率", "今年增长率",
                                         "三月增长率", "三年增长率", "yinianrate", "类别"}));
    // Column 12, the three-month rate, follows the row order: G02's 8, then G01's 9.
    QCOMPARE(columnTexts(funds, 12), QStringList({"8", "9"}));
}

// Two years at 1/2. Stock funds: S1 alone beats the cut-off of 40. Allocation funds: A1 and A2 beat the
// cut-off of 50, and A2 has the one-year rate of S1. Bond funds all tie, so none passes. One money-market fund,
// too few for any denominator above 1.
QList<FixtureFund> fourCategories()
{
    // A4 to A6 bring the allocation count to six, so K=3 and A3's 50 is the cut-off. Four bonds
    // give K=2, and their shared 40 is the cut-off, which none beats. No fund has `fengbi` set, so
    // ClosedEnd has no candidates.
    QList<FixtureFund> funds{
        {.code = "S1", .yinianrate = 20, .ernianrate = 50, .leibie = 1},
        {.code = "S2", .yinianrate = 90, .ernianrate = 40, .leibie = 1},
        {.code = "S3", .yinianrate = 1, .ernianrate = 30, .leibie = 1},
        {.code = "S4", .yinianrate = 1, .ernianrate = 20, .leibie = 1},
        {.code = "A1", .yinianrate = 30, .ernianrate = 60, .leibie = 2},
        {.code = "A2", .yinianrate = 20, .ernianrate = 55, .leibie = 2},
        {.code = "A3", .yinianrate = 10, .ernianrate = 50, .leibie = 2},
        {.code = "M1", .yinianrate = 2, .ernianrate = 2, .leibie = 4},
    };
    for (const char* code : {"A4", "A5", "A6"})
        funds.append({.code = code, .yinianrate = 1, .ernianrate = 10, .leibie = 2});
    for (const char* code : {"B1", "B2", "B3", "B4"})
        funds.append({.code = code, .yinianrate = 5, .ernianrate = 40, .leibie = 3});
    return funds;
}

// The combined outcome is Found if any pass found funds. Otherwise it is NoFund if any pass
// reached NoFund, and TooFewFunds if every pass did. A bad denominator ends the run with no funds,
// even when another pass would find some.
void Rule4433Test::screening_data()
{
    QTest::addColumn<QList<Category>>("categories");
    QTest::addColumn<QString>("weekDenominator"); // empty: the week is not ticked
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("categoryNames");

    const QString stock = QStringLiteral("股票基金");
    const QString allocation = QStringLiteral("配置基金");
    // A1 has a one-year rate of 30. S1 and A2 tie at 20, and S1 comes first because the stock pass
    // is ahead of the allocation pass.
    QTest::newRow("two categories with funds, equal rates in category order")
        << QList<Category>{Category::Stock, Category::Allocation} << QString() << Outcome::Found
        << QStringList{"A1", "S1", "A2"} << QStringList{allocation, stock, allocation};
    QTest::newRow("one category empty") << QList<Category>{Category::Stock, Category::Bond} << QString()
                                        << Outcome::Found << QStringList{"S1"} << QStringList{stock};
    QTest::newRow("one category too small")
        << QList<Category>{Category::Allocation, Category::MoneyMarket} << QString() << Outcome::Found
        << QStringList{"A1", "A2"} << QStringList{allocation, allocation};
    QTest::newRow("every category empty") << QList<Category>{Category::Bond, Category::MoneyMarket} << QString()
                                          << Outcome::NoFund << QStringList{} << QStringList{};
    QTest::newRow("every category too small") << QList<Category>{Category::MoneyMarket, Category::ClosedEnd}
                                              << QString() << Outcome::TooFewFunds << QStringList{} << QStringList{};
    QTest::newRow("no category ticked") << QList<Category>{} << QString() << Outcome::TooFewFunds << QStringList{}
                                        << QStringList{};
    // The week's "0" is refused, so S1, which the stock pass would find, is not returned.
    QTest::newRow("bad denominator ends the screening")
        << QList<Category>{Category::Stock, Category::Allocation} << QStringLiteral("0") << Outcome::BadDenominator
        << QStringList{} << QStringList{};
    // The money-market pass ends at its two-year portion before the week is looked at; the stock pass
    // still refuses the week.
    QTest::newRow("bad denominator after a category too small")
        << QList<Category>{Category::MoneyMarket, Category::Stock} << QStringLiteral("abc") << Outcome::BadDenominator
        << QStringList{} << QStringList{};
}

void Rule4433Test::screening()
{
    QFETCH(QList<Category>, categories);
    QFETCH(QString, weekDenominator);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, categoryNames);

    TestDatabase database;
    QVERIFY(insertFunds(database, fourCategories()));
    Database db = database.open();
    Rule4433 rule(db);
    Rule4433::Choices choices;
    choices.periods = onlyTwoYears(QStringLiteral("2"));
    if (!weekDenominator.isEmpty())
        choices.periods[size_t(Rule4433::Period::OneWeek)] = {true, weekDenominator};
    // The category ticks are indexed by `Category`, so the order of the list here does not matter.
    for (const Category category : categories)
        choices.categories[size_t(category)] = true;

    const auto result = rule.run(choices);
    QVERIFY2(result, qPrintable(rule.errorString()));
    QCOMPARE(result->outcome, outcome);
    QCOMPARE(columnTexts(result->funds, 0), codes);
    if (outcome == Outcome::Found) {
        // In a merged result, the last column names each fund's category.
        QCOMPARE(result->funds.columns.last(), Rule4433::CategoryColumn);
        QCOMPARE(columnTexts(result->funds, result->funds.columnCount() - 1), categoryNames);
    }
}

// The twin shares F1's code but is kept as its own candidate. Five candidates at 1 give K=5 and a
// cut-off of 20, so F1, F2, F3 and the twin pass. By one-year rate (100, 99, 98, 50) the twin
// comes last.
void Rule4433Test::duplicateRowsStay()
{
    TestDatabase database;
    QList<FixtureFund> funds = twoYearFunds({50, 40, 30, 20});
    FixtureFund twin = funds.first();
    twin.name = QStringLiteral("另一名称");
    twin.yinianrate = 50;
    funds.append(twin);
    QVERIFY(insertFunds(database, funds));
    Database db = database.open();
    Rule4433 rule(db);
    const auto pass = rule.runPass(Category::Stock, onlyTwoYears(QStringLiteral("1")));
    QVERIFY(pass);
    QCOMPARE(columnTexts(pass->funds, 0), QStringList({"F1", "F2", "F3", "F1"}));
}

QTEST_GUILESS_MAIN(Rule4433Test)
#include "Rule4433Test.moc"
