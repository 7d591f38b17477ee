/*
 * Tests WatchList against a TestDatabase: which watched funds rows() lists and under which column
 * headings, how setAttentionLevel stores a level, how remove deletes by code, and the fixed list
 * of levels offered. The fixture seeds the summary table newguizongb and the watch table guanzhub
 * with codes that overlap only partly, so the edges of the listing show.
 */
#include "WatchList.h"
#include "TestDatabase.h"

#include <QTest>

class WatchListTest : public QObject
{
    Q_OBJECT

private:
    // Two watched funds in the summary, one watched fund that the summary no longer lists.
    static bool addFixtureRows(const TestDatabase& fixture)
    {
        // 000001 and 110011 are in both tables. 000002 is only in the summary and 999999 is only
        // watched, and neither of these two is expected in the list.
        return fixture.execScript(QStringLiteral(
            "insert into newguizongb (code, name, unitvalue, zhourate) values ('000001', '华夏成长', 1.5, 2.5);"
            "insert into newguizongb (code, name, unitvalue, zhourate) values ('110011', '易方达''中小盘', 3, -1);"
            "insert into newguizongb (code, name) values ('000002', '未关注');"
            "insert into guanzhub values ('000001', '华夏成长', '2008-03-07 00:00:00', '☆');"
            "insert into guanzhub values ('110011', '易方达''中小盘', '2008-03-08 00:00:00', '☆☆');"
            "insert into guanzhub values ('999999', '已下架', '2008-03-09 00:00:00', '☆');"));
    }

private slots:
    void listsWatchedFundsOfTheSummary()
    {
        TestDatabase fixture;
        QVERIFY(addFixtureRows(fixture));
        Database db = fixture.open();
        const auto rows = WatchList(db).rows();
        QVERIFY(rows);
        QCOMPARE(rows->columns, (QStringList{"基金代码", "基金名称", "加入日期", "关注程度", "单位净值", "星级评价",
                                             "周增长率", "月增长率", "六月增长率", "一年增长率", "两年年化回报率",
                                             "三年年化回报率", "风险评价", "总回报", "今年回报"}));
        QStringList codes;
        for (int row = 0; row < rows->rowCount(); ++row)
            codes.append(rows->value(row, 0).toString());
        // Sorting makes the check independent of the order in which rows() returns the funds.
        codes.sort();
        QCOMPARE(codes, (QStringList{"000001", "110011"}));
    }

    void setsAttentionLevelTrimmed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("offered level") << "☆☆☆"
                                       << "☆☆☆";
        QTest::newRow("blanks around") << "  ☆☆☆☆☆ "
                                       << "☆☆☆☆☆";
        // Any text is accepted, not just stars, and only the surrounding blanks are removed. The
        // quote case shows an apostrophe reaching the table unchanged.
        QTest::newRow("any text") << " 重点关注 "
                                  << "重点关注";
        QTest::newRow("quote") << "it's ☆"
                               << "it's ☆";
    }
    void setsAttentionLevelTrimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestDatabase fixture;
        QVERIFY(addFixtureRows(fixture));
        Database db = fixture.open();
        QVERIFY(WatchList(db).setAttentionLevel(QStringLiteral("110011"), typed));
        const QueryResult levels = fixture.query(QStringLiteral("select code, guanzhuchd from guanzhub order by code"));
        // Rows come in code order 000001, 110011, 999999, and only the middle one may change.
        QCOMPARE(levels.value(0, 1).toString(), QStringLiteral("☆"));
        QCOMPARE(levels.value(1, 1).toString(), stored);
        QCOMPARE(levels.value(2, 1).toString(), QStringLiteral("☆"));
    }

    void removesByCode()
    {
        TestDatabase fixture;
        QVERIFY(addFixtureRows(fixture));
        // The code is bound as a parameter, so the apostrophe is stored as written.
        QVERIFY(fixture.exec(QStringLiteral("insert into guanzhub (code) values (?)"), {QStringLiteral("00'1")}));
        Database db = fixture.open();
        WatchList watchList(db);
        QVERIFY(watchList.remove(QStringLiteral("00'1")));
        QVERIFY(watchList.remove(QStringLiteral("000001")));
        // Removing a code that is not watched still reports success.
        QVERIFY(watchList.remove(QStringLiteral("not there")));
        const QueryResult left = fixture.query(QStringLiteral("select code from guanzhub order by code"));
        QCOMPARE(left.rowCount(), 2);
        QCOMPARE(left.value(0, 0).toString(), QStringLiteral("110011"));
        QCOMPARE(left.value(1, 0).toString(), QStringLiteral("999999"));
    }

    void offersFiveLevels()
    {
        QCOMPARE(WatchList::attentionLevels().size(), 5);
        QCOMPARE(WatchList::attentionLevels().first(), NewAttentionLevel);
        QCOMPARE(WatchList::attentionLevels().last(), QStringLiteral("☆☆☆☆☆"));
    }
};

QTEST_GUILESS_MAIN(WatchListTest)
#include "WatchListTest.moc"
