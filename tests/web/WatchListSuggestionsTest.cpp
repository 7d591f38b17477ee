#include "WatchListSuggestions.h"

#include "Look.h"
#include "TestDatabase.h"

#include <QTest>

class WatchListSuggestionsTest : public QObject
{
    Q_OBJECT

private slots:
    void heights_data();
    void heights();
    void suggestionsInInsertionOrder();
    void emptyWatchList();
};

void WatchListSuggestionsTest::heights_data()
{
    QTest::addColumn<int>("funds");
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("one") << 1 << 480 << 32;
    QTest::newRow("three") << 3 << 780 << 52;
    QTest::newRow("sixteen") << 16 << 2730 << 182;
    QTest::newRow("seventeen") << 17 << 2900 << 193;
    QTest::newRow("forty") << 40 << 2900 << 193;
}

void WatchListSuggestionsTest::heights()
{
    QFETCH(int, funds);
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(suggestionListHeightTwips(funds), twips);
    QCOMPARE(twipsToPixels(suggestionListHeightTwips(funds)), pixels);
}

void WatchListSuggestionsTest::suggestionsInInsertionOrder()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    QVERIFY(database.execScript(QStringLiteral("INSERT INTO guanzhub (code, name, riqi, guanzhuchd) VALUES ('161725', "
                                               "'招商中证白酒', '2024-01-02 10:00:00', '1');"
                                               "INSERT INTO guanzhub (code, name, riqi, guanzhuchd) VALUES ('000001', "
                                               "'华夏成长 A', '2023-01-02 10:00:00', '2');"
                                               "INSERT INTO guanzhub (code, name, riqi, guanzhuchd) VALUES ('110011', "
                                               "'O''Neil && Co', '2025-01-02 10:00:00', '3');")));
    Database db = database.open();
    const auto suggestions = watchListSuggestions(db);
    QVERIFY(suggestions);
    QCOMPARE(*suggestions, (QStringList{"161725 招商中证白酒", "000001 华夏成长 A", "110011 O'Neil && Co"}));
}

void WatchListSuggestionsTest::emptyWatchList()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    Database db = database.open();
    const auto suggestions = watchListSuggestions(db);
    QVERIFY(suggestions);
    QVERIFY(suggestions->isEmpty());
}

QTEST_GUILESS_MAIN(WatchListSuggestionsTest)
#include "WatchListSuggestionsTest.moc"
