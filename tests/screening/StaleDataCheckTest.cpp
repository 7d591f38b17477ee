#include "StaleDataCheck.h"
#include "TestDatabase.h"

#include <QTest>

class StaleDataCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void ageInCalendarDays_data();
    void ageInCalendarDays();
    void missingRowCountsAsZeroDate();
};

void StaleDataCheckTest::ageInCalendarDays_data()
{
    QTest::addColumn<QVariant>("stamp");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("shown");

    // Today is 2026-12-12 in every row; times of day play no part.
    QTest::newRow("same day") << QVariant(QStringLiteral("2026-12-12 08:00:00")) << false
                              << QStringLiteral("2026-12-12 08:00:00");
    QTest::newRow("7 days, late evening")
        << QVariant(QStringLiteral("2026-12-05 23:59:59")) << false << QStringLiteral("2026-12-05 23:59:59");
    QTest::newRow("8 days, just after midnight")
        << QVariant(QStringLiteral("2026-12-04 00:00:01")) << true << QStringLiteral("2026-12-04 00:00:01");
    QTest::newRow("date without time") << QVariant(QStringLiteral("2026-12-04")) << true
                                       << QStringLiteral("2026-12-04 00:00:00");
    QTest::newRow("in the future") << QVariant(QStringLiteral("2027-01-01 10:00:00")) << false
                                   << QStringLiteral("2027-01-01 10:00:00");
    QTest::newRow("never downloaded") << QVariant() << true << QString();
    QTest::newRow("not a date") << QVariant(QStringLiteral("gestern")) << true << QString();
}

void StaleDataCheckTest::ageInCalendarDays()
{
    QFETCH(QVariant, stamp);
    QFETCH(bool, stale);
    QFETCH(QString, shown);

    TestDatabase database;
    QVERIFY(database.exec(QStringLiteral("update banben set jijinshuju=?"), {stamp}));
    Database db = database.open();
    StaleDataCheck check;
    QVERIFY(check.read(db));
    QVERIFY(check.hasRow());
    QCOMPARE(check.dateText(), shown);
    QCOMPARE(check.isStale(QDate(2026, 12, 12)), stale);
}

void StaleDataCheckTest::missingRowCountsAsZeroDate()
{
    TestDatabase database;
    QVERIFY(database.exec(QStringLiteral("delete from banben")));
    Database db = database.open();
    StaleDataCheck check;
    QVERIFY(check.read(db));
    QVERIFY(!check.hasRow());
    QCOMPARE(check.date(), QDate(1899, 12, 30));
    QVERIFY(check.isStale(QDate(2026, 12, 12)));

    db.close();
    QVERIFY(!check.read(db));
    QVERIFY(!check.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(StaleDataCheckTest)
#include "StaleDataCheckTest.moc"
