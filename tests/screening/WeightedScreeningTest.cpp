#include "WeightedScreening.h"
#include "FormulaStore.h"
#include "FundFixture.h"

#include <QTest>

namespace {

// Scores with the test formula (week 2, month 1, one year 0.5, Sharpe 1, risk -1), in rowid order:
// A01 14, A02 12, A03 14, A04 7, B05 20 (bond), C06 16 (closed-end), M07 0.2 (money market).
const QList<FixtureFund> Funds{
    {.code = "A01",
     .name = "甲一",
     .zhourate = 3,
     .yuerate = 4,
     .yinianrate = 10,
     .ernianrate = 8,
     .xiapu = 1,
     .fongxian = 2,
     .leibie = 1},
    {.code = "A02",
     .name = "甲二",
     .zhourate = 1,
     .yuerate = 10,
     .ernianrate = 0,
     .xiapu = 0.5,
     .fongxian = 0.5,
     .leibie = 2},
    {.code = "A03", .name = "甲三", .zhourate = 5, .yuerate = 2, .yinianrate = 4, .ernianrate = 6, .leibie = 1},
    {.code = "A04", .name = "甲四", .zhourate = -2, .yuerate = 1, .yinianrate = 20, .ernianrate = 9, .leibie = 2},
    {.code = "B05", .name = "债五", .zhourate = 10, .ernianrate = 3, .leibie = 3},
    {.code = "C06", .name = "封六", .zhourate = 8, .leibie = 2, .fengbi = 1},
    {.code = "M07", .name = "货七", .zhourate = 0.1, .ernianrate = 2, .leibie = 4},
};

const FormulaWeights TestWeights{.zhourate = 2, .yuerate = 1, .yinianrate = 0.5, .xiapu = 1, .fongxian = -1};

struct Fixture {
    TestDatabase database;
    Database db;

    explicit Fixture(const FormulaWeights& weights = TestWeights)
    {
        QVERIFY(insertFunds(database, Funds));
        db = database.open();
        FormulaStore store(db);
        QCOMPARE(store.save(QStringLiteral("测试"), weights), FormulaStore::Status::Done);
    }
};

} // namespace

class WeightedScreeningTest : public QObject
{
    Q_OBJECT

private slots:
    void rankingByCategory_data();
    void rankingByCategory();
    void scoreAndColumns();
    void shortHistoryPeriod_data();
    void shortHistoryPeriod();
    void zeroWeightsOrderByRowid();
    void threeYearWeightListsMissingTwoYearFigures();
    void countFromText_data();
    void countFromText();
    void unknownFormulaIsRememberedAnyway();
    void rankingStandsWhenTheFormulaCannotBeRemembered();
};

void WeightedScreeningTest::rankingByCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QStringList>("ranked");
    QTest::addColumn<QStringList>("shortHistory");

    // Equal scores (A01, A03): the fund stored later ranks first.
    QTest::newRow("all") << QStringLiteral("合并筛选") << qint64(10) << QStringLiteral(" where 1=1 ")
                         << QStringList{"B05", "C06", "A03", "A01", "A02", "A04", "M07"}
                         << QStringList{"A02", "B05", "C06", "M07"};
    QTest::newRow("all, first 3") << QStringLiteral("合并筛选") << qint64(3) << QStringLiteral(" where 1=1 ")
                                  << QStringList{"B05", "C06", "A03"} << QStringList{"A02", "B05", "C06", "M07"};
    QTest::newRow("open-end") << QStringLiteral("选开放基金") << qint64(10) << QStringLiteral(" where fengbi = 2 ")
                              << QStringList{"B05", "A03", "A01", "A02", "A04", "M07"}
                              << QStringList{"A02", "B05", "M07"};
    QTest::newRow("closed-end") << QStringLiteral("选封闭基金") << qint64(10) << QStringLiteral(" where fengbi = 1 ")
                                << QStringList{"C06"} << QStringList{"C06"};
    QTest::newRow("bond") << QStringLiteral("选债券基金") << qint64(10)
                          << QStringLiteral(" where fengbi = 2  and leibie=3 ") << QStringList{"B05"}
                          << QStringList{"B05"};
    QTest::newRow("money market") << QStringLiteral("选货币基金") << qint64(10)
                                  << QStringLiteral(" where fengbi = 2  and leibie=4 ") << QStringList{"M07"}
                                  << QStringList{"M07"};
    QTest::newRow("typed text selects all")
        << QStringLiteral("fengbi=1 or 1") << qint64(2) << QStringLiteral(" where 1=1 ") << QStringList{"B05", "C06"}
        << QStringList{"A02", "B05", "C06", "M07"};
    QTest::newRow("count 0") << QStringLiteral("合并筛选") << qint64(0) << QStringLiteral(" where 1=1 ")
                             << QStringList{} << QStringList{"A02", "B05", "C06", "M07"};
}

void WeightedScreeningTest::rankingByCategory()
{
    QFETCH(QString, category);
    QFETCH(qint64, count);
    QFETCH(QString, clause);
    QFETCH(QStringList, ranked);
    QFETCH(QStringList, shortHistory);

    QCOMPARE(WeightedScreening::categoryClause(category), clause);
    Fixture fixture;
    WeightedScreening screening(fixture.db);
    QCOMPARE(screening.run(QStringLiteral("测试"), count, category), WeightedScreening::Status::Done);
    QCOMPARE(columnTexts(screening.result().ranking, 0), ranked);
    QCOMPARE(columnTexts(screening.result().shortHistory, 0), shortHistory);
    QCOMPARE(screening.result().periodText, QStringLiteral("一年"));
}

void WeightedScreeningTest::scoreAndColumns()
{
    Fixture fixture;
    WeightedScreening screening(fixture.db);
    QCOMPARE(screening.run(QStringLiteral("测试"), 10, QStringLiteral("合并筛选")), WeightedScreening::Status::Done);
    const QueryResult& ranking = screening.result().ranking;
    QCOMPARE(ranking.columns,
             QStringList({"基金代码", "基金名", "总分", "单位净值", "星级评价", "周增长率", "月增长率", "三月增长率",
                          "六月增长率", "一年增长率", "两年增长率", "今年增长率", "风险评价", "总回报"}));
    QCOMPARE(columnTexts(ranking, 2), QStringList({"20", "16", "14", "14", "12", "7", "0.2"}));
    QCOMPARE(ranking.value(0, 2).typeId(), QMetaType::Double);
    QCOMPARE(screening.result().shortHistory.columns,
             QStringList({"基金代码", "基金名", "单位净值", "星级评价", "周增长率", "月增长率", "三月增长率",
                          "六月增长率", "一年增长率", "两年年化回报率", "风险评价", "总回报", "今年回报"}));
}

void WeightedScreeningTest::shortHistoryPeriod_data()
{
    QTest::addColumn<FormulaWeights>("weights");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clause");

    QTest::newRow("none") << FormulaWeights{.xiapu = 10, .fongxian = 10} << QString() << QString();
    QTest::newRow("week") << FormulaWeights{.zhourate = 1} << QStringLiteral("一周")
                          << QStringLiteral("and zhourate=0");
    QTest::newRow("week, month") << FormulaWeights{.zhourate = 1, .yuerate = 1} << QStringLiteral("一个月")
                                 << QStringLiteral("and yuerate=0");
    QTest::newRow("three months") << FormulaWeights{.sanyuerate = 0.1} << QStringLiteral("三个月")
                                  << QStringLiteral("and sanyuerate=0");
    QTest::newRow("six months, negative") << FormulaWeights{.zhourate = 3, .liuyuerate = -2} << QStringLiteral("六个月")
                                          << QStringLiteral("and  liuyuerate=0");
    QTest::newRow("shipped default") << FormulaWeights{0, 15, 6, 3, 2, 1, 0, 10, 10} << QStringLiteral("一年")
                                     << QStringLiteral("and yinianrate=0");
    QTest::newRow("two years") << FormulaWeights{.yinianrate = 1, .ernianrate = 1} << QStringLiteral("两年")
                               << QStringLiteral("and ernianrate=0");
    QTest::newRow("three years") << FormulaWeights{.sannianrate = 30} << QStringLiteral("三年")
                                 << QStringLiteral("and ernianrate=0");
    QTest::newRow("three years before week in weight order")
        << FormulaWeights{.sannianrate = 1, .zhourate = 1} << QStringLiteral("三年")
        << QStringLiteral("and ernianrate=0");
}

void WeightedScreeningTest::shortHistoryPeriod()
{
    QFETCH(FormulaWeights, weights);
    QFETCH(QString, text);
    QFETCH(QString, clause);
    const WeightedScreening::Period period = WeightedScreening::shortHistoryPeriod(weights);
    QCOMPARE(period.text, text);
    QCOMPARE(period.clause, clause);
}

void WeightedScreeningTest::zeroWeightsOrderByRowid()
{
    Fixture fixture(FormulaWeights{});
    WeightedScreening screening(fixture.db);
    QCOMPARE(screening.run(QStringLiteral("测试"), 50, QStringLiteral("选开放基金")), WeightedScreening::Status::Done);
    QCOMPARE(columnTexts(screening.result().ranking, 0), QStringList({"M07", "B05", "A04", "A03", "A02", "A01"}));
    QCOMPARE(columnTexts(screening.result().shortHistory, 0), QStringList({"A01", "A02", "A03", "A04", "B05", "M07"}));
    QCOMPARE(screening.result().periodText, QString());
}

void WeightedScreeningTest::threeYearWeightListsMissingTwoYearFigures()
{
    Fixture fixture(FormulaWeights{.sannianrate = 30});
    WeightedScreening screening(fixture.db);
    QCOMPARE(screening.run(QStringLiteral("测试"), 10, QStringLiteral("合并筛选")), WeightedScreening::Status::Done);
    QCOMPARE(screening.result().periodText, QStringLiteral("三年"));
    QCOMPARE(columnTexts(screening.result().shortHistory, 0), QStringList({"A02", "C06"}));
}

void WeightedScreeningTest::countFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("count");
    QTest::newRow("list entry 01") << QStringLiteral("01") << qint64(1);
    QTest::newRow("blanks") << QStringLiteral(" 10 ") << qint64(10);
    QTest::newRow("number then text") << QStringLiteral("20名") << qint64(20);
    QTest::newRow("not a number") << QStringLiteral("abc") << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("fraction") << QStringLiteral("2.9") << qint64(2);
    QTest::newRow("below one") << QStringLiteral("0.5") << qint64(0);
    QTest::newRow("negative is not unlimited") << QStringLiteral("-5") << qint64(0);
    QTest::newRow("exponent") << QStringLiteral("1e3") << qint64(1000);
    QTest::newRow("huge") << QStringLiteral("1e300") << qint64(2147483647);
}

void WeightedScreeningTest::countFromText()
{
    QFETCH(QString, text);
    QFETCH(qint64, count);
    QCOMPARE(WeightedScreening::countFromText(text), count);
}

void WeightedScreeningTest::unknownFormulaIsRememberedAnyway()
{
    Fixture fixture;
    WeightedScreening screening(fixture.db);
    const QString name = QStringLiteral("无'此方案");
    QCOMPARE(screening.run(name, 10, QStringLiteral("合并筛选")), WeightedScreening::Status::FormulaNotFound);
    QVERIFY(screening.result().ranking.isEmpty());
    FormulaStore store(fixture.db);
    QCOMPARE(store.rememberedName(), name);
}

// Another program holds the write lock past the busy timeout: the ranking is read all the same, and
// only the remembering fails, in Chinese.
void WeightedScreeningTest::rankingStandsWhenTheFormulaCannotBeRemembered()
{
    Fixture fixture;
    FormulaStore store(fixture.db);
    QVERIFY(store.remember(QStringLiteral("上次的方案")));
    Database download = fixture.database.open();
    QVERIFY(download.transaction());
    QVERIFY(download.exec(QStringLiteral("update banben set jijinshuju=?"), {QStringLiteral("2026-03-01 10:00:00")}));
    QVERIFY(fixture.db.exec(QStringLiteral("PRAGMA busy_timeout=50")));
    WeightedScreening screening(fixture.db);

    QCOMPARE(screening.run(QStringLiteral("测试"), 3, QStringLiteral("合并筛选")), WeightedScreening::Status::Done);

    QCOMPARE(columnTexts(screening.result().ranking, 0), QStringList({"B05", "C06", "A03"}));
    QCOMPARE(screening.result().notRemembered, QStringLiteral("数据正在更新，请稍后再试。"));
    QVERIFY(download.rollback());
    QCOMPARE(store.rememberedName(), QStringLiteral("上次的方案"));
}

QTEST_GUILESS_MAIN(WeightedScreeningTest)
#include "WeightedScreeningTest.moc"
