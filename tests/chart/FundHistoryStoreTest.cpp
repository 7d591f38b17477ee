/*
 * Checks FundHistoryStore on a fresh TestDatabase. replace writes a fund's whole history together
 * with its fetch time, load reads it back, and needsFetch compares that fetch time with the
 * summary's download time in banben. The tests also query jingzhib, fenhongb and jingzhigengxin
 * directly, which fixes how days, missing values, payouts, splits, closed-day marks and fetch
 * times are stored. Each store works on a Database obtained from fixture.open().
 */
#include "FundHistoryStore.h"
#include "NetValueScripts.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

const QString Code = QStringLiteral("000001");
const NetValueHistory Stored{{QDate(2024, 7, 1), 1.0, 1.5},
                             {QDate(2024, 7, 2), 1.01, std::nullopt, 0.05},
                             {QDate(2024, 7, 3), 1.02, 1.52, 0.0, 2.0}};

} // namespace

class FundHistoryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsWhatItStores()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        FundHistoryStore store(db);
        // errorString explains a failed replace.
        QVERIFY2(store.replace(Code, Stored, QDateTime(QDate(2024, 7, 3), QTime(20, 0))),
                 qPrintable(store.errorString()));
        // A second fund holding a single point; the end of the test uses it to show that replacing
        // 000001 leaves other funds alone.
        QVERIFY(store.replace(QStringLiteral("110022"), Stored.mid(0, 1), QDateTime(QDate(2024, 7, 3), QTime(20, 0))));
        QCOMPARE(*store.load(Code), Stored);
        // A code never stored loads as an empty history, not as a failure.
        QCOMPARE(store.load(QStringLiteral("519001"))->size(), 0);
        // Days are kept as ISO texts, which order as the days do.
        const QueryResult days = fixture.query(
            QStringLiteral("select riqi, typeof(riqi), typeof(leijivalue) from jingzhib where code=? order by riqi"),
            {Code});
        // The missing accumulated value of 2024-07-02 is stored as SQL null.
        QCOMPARE(days.rows.at(1),
                 (QVariantList{QStringLiteral("2024-07-02"), QStringLiteral("text"), QStringLiteral("null")}));

        // Payouts and splits have a table of their own.
        QCOMPARE(
            fixture
                .query(QStringLiteral("select riqi, leixing, shuzhi from fenhongb where code=? order by riqi"), {Code})
                .rows,
            (QList<QVariantList>{{QStringLiteral("2024-07-02"), qlonglong(1), 0.05},
                                 {QStringLiteral("2024-07-03"), qlonglong(2), 2.0}}));

        // A second copy replaces the first whole.
        const NetValueHistory fresh = Stored.mid(1);
        // Replacing with the last two points drops 2024-07-01 from the store.
        QVERIFY(store.replace(Code, fresh, QDateTime(QDate(2024, 7, 4), QTime(20, 0))));
        QCOMPARE(*store.load(Code), fresh);
        QCOMPARE(store.load(QStringLiteral("110022"))->size(), 1);
        const NetValueHistory withoutNotes = Stored.mid(0, 1);
        // A history without payouts or splits also clears the fund's rows in fenhongb.
        QVERIFY(store.replace(Code, withoutNotes, QDateTime(QDate(2024, 7, 5), QTime(20, 0))));
        QCOMPARE(
            fixture.query(QStringLiteral("select count(*) from fenhongb where code=?"), {Code}).value(0, 0).toInt(), 0);
    }

    // The closed days stay marked. A history stored before the mark was kept knows only its weekends.
    void keepsTheClosedDays_data()
    {
        // true wipes the marks after storing, as for a history stored before jiaoyiri was filled.
        QTest::addColumn<bool>("storedBeforeTheMark");
        QTest::addColumn<QList<bool>>("tradingDays");
        QTest::newRow("stored with the mark") << false << QList<bool>{true, true, false, false, true, true};
        // With the marks gone, only the Sunday (the 3rd point) stays closed; the holiday Monday
        // counts as a trading day again.
        QTest::newRow("stored before the mark") << true << QList<bool>{true, true, false, true, true, true};
    }
    void keepsTheClosedDays()
    {
        QFETCH(bool, storedBeforeTheMark);
        QFETCH(QList<bool>, tradingDays);
        TestDatabase fixture;
        Database db = fixture.open();
        FundHistoryStore store(db);
        QVERIFY(store.replace(Code, yearEndOnAWeekendHistory(), QDateTime(QDate(2024, 1, 3), QTime(20, 0))));
        // All six points get an integer jiaoyiri.
        QCOMPARE(fixture.query(QStringLiteral("select typeof(jiaoyiri), count(*) from jingzhib group by 1")).rows,
                 (QList<QVariantList>{{QStringLiteral("integer"), qlonglong(6)}}));
        if (storedBeforeTheMark)
            QVERIFY(fixture.exec(QStringLiteral("update jingzhib set jiaoyiri=NULL")));
        const auto loaded = store.load(Code);
        QVERIFY(loaded);
        QList<bool> marks;
        for (const NetValuePoint& point : *loaded)
            marks.append(point.tradingDay);
        QCOMPARE(marks, tradingDays);
    }

    void aFailedReplaceKeepsTheStoredHistory()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        FundHistoryStore store(db);
        QVERIFY(store.replace(Code, Stored, QDateTime(QDate(2024, 7, 3), QTime(20, 0))));
        // Two rows of one day break the table's rule halfway through the insert.
        const NetValueHistory twice{{QDate(2024, 8, 1), 1.1, 1.6}, {QDate(2024, 8, 1), 1.2, 1.7}};
        // The second row for 2024-08-01 makes the insert fail.
        QVERIFY(!store.replace(Code, twice, QDateTime(QDate(2024, 8, 1), QTime(20, 0))));
        QVERIFY(!store.errorString().isEmpty());
        // Neither the old rows nor the fetch time change, so the failed replace leaves no part of
        // itself behind.
        QCOMPARE(*store.load(Code), Stored);
        QCOMPARE(fixture.query(QStringLiteral("select gengxin from jingzhigengxin")).value(0, 0).toString(),
                 QStringLiteral("2024-07-03 20:00:00"));
    }

    void fetchesWhenOlderThanTheSummary_data()
    {
        QTest::addColumn<QString>("fetchedAt"); // empty: never fetched
        QTest::addColumn<QVariant>("downloadedAt");
        QTest::addColumn<bool>("fetch");
        // The summary's download time; a null QVariant means there has been no download yet.
        const QVariant downloaded = QStringLiteral("2024-07-03 18:00:00");
        QTest::newRow("never fetched") << QString() << downloaded << true;
        // Fetched one second before the download counts as old; one second after counts as fresh.
        QTest::newRow("fetched before the download") << QStringLiteral("2024-07-03 17:59:59") << downloaded << true;
        QTest::newRow("fetched after the download") << QStringLiteral("2024-07-03 18:00:01") << downloaded << false;
        // With no download recorded, even an old fetch does not call for a new one.
        QTest::newRow("no download yet") << QStringLiteral("2024-07-03 17:00:00") << QVariant() << false;
    }
    void fetchesWhenOlderThanTheSummary()
    {
        QFETCH(QString, fetchedAt);
        QFETCH(QVariant, downloadedAt);
        QFETCH(bool, fetch);
        TestDatabase fixture;
        // Binds the row's download time, which is SQL null for the last row.
        QVERIFY(fixture.exec(QStringLiteral("update banben set jijinshuju=?"), {downloadedAt}));
        Database db = fixture.open();
        FundHistoryStore store(db);
        if (!fetchedAt.isEmpty())
            QVERIFY(
                store.replace(Code, Stored, QDateTime::fromString(fetchedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // Every row expects needsFetch to return a value, never an empty optional.
        QCOMPARE(store.needsFetch(Code), std::optional<bool>(fetch));
    }
};

QTEST_GUILESS_MAIN(FundHistoryStoreTest)
#include "FundHistoryStoreTest.moc"
