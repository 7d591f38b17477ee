#include "SchemaMigration.h"
#include "OlderLayouts.h"
#include "ProgramStart.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

// A file as the last program before the ledger wrote it, with a row in every table it has.
const QString KeyedHistoryLayout =
    WithoutLedger +
    QStringLiteral(
        "INSERT INTO jingzhib VALUES ('000001', '2024-07-02', 1.01, 1.51), ('000001', '2024-07-03', 1.02, NULL);"
        "INSERT INTO jingzhigengxin VALUES ('000001', '2024-07-03 18:00:00');"
        "INSERT INTO goumaib (riqi, code, name, zongjine) VALUES ('2024-07-01 00:00:00', '000001', '甲', 1000);"
        "INSERT INTO guanzhub (code, name) VALUES ('000001', '甲');"
        "INSERT INTO newguizongb (code, name) VALUES ('000001', '甲');"
        "INSERT INTO quanzhongcan (code) VALUES ('1');"
        "INSERT INTO jijinleibie VALUES ('股票型', 1);"
        "PRAGMA user_version = 2;");

// A file as the last program before the date ranges wrote it, with a row in every ledger table.
const QString LedgerLayout =
    WithoutRanges +
    QStringLiteral(
        "INSERT INTO jingzhib VALUES ('000001', '2024-07-02', 1.01, 1.51), ('000001', '2024-07-03', 1.02, NULL);"
        "INSERT INTO maichub (code, riqi, fene, shuhuifei) VALUES ('000001', '2024-07-03', 10, 0.5);"
        "INSERT INTO fenhongb VALUES ('000001', '2024-07-03', 1, 0.05);"
        "INSERT INTO dingtoub (code, name, jine, zhouqi, ri, kaishi) VALUES ('000001', '甲', 100, 3, 8, '2024-01-08');"
        "INSERT INTO dingtoutiaoguo VALUES (1, '2024-02-08');"
        "INSERT INTO fenhongfangshi VALUES ('000001', 1);"
        "PRAGMA user_version = 3;");

// A file as the last program before the trading-day mark wrote it: a history with its fetch time, a date range.
const QString RangesLayout =
    WithoutTradingDays +
    QStringLiteral(
        "INSERT INTO jingzhib VALUES ('000001', '2024-07-02', 1.01, 1.51), ('000001', '2024-07-03', 1.02, NULL);"
        "INSERT INTO jingzhigengxin VALUES ('000001', '2024-07-03 18:00:00');"
        "INSERT INTO qujiangengxin (sd, ed, gengxin) VALUES ('2024-01-01', '2024-07-01', '2024-07-02 10:00:00');"
        "INSERT INTO qujianb VALUES (1, '000002', 2.5);"
        "PRAGMA user_version = 4;");

// A file as the last program before imported statements wrote it: a history kept before the trading-day
// mark, and a purchase.
const QString TradingDaysLayout =
    WithoutImports +
    QStringLiteral(
        "INSERT INTO jingzhib VALUES ('000001', '2024-07-02', 1.01, 1.51, NULL), ('000001', '2024-07-03', 1.02, NULL,"
        " NULL);"
        "INSERT INTO goumaib (riqi, code, name, zongjine) VALUES ('2024-07-01 00:00:00', '000001', '甲', 1000);"
        "PRAGMA user_version = 5;");

// Lists every table name in sqlite_master in sorted order, so a test can ask whether a table
// exists after the migration. The failing-step case relies on jingzhigengxin being absent.
QStringList tables(Database& db)
{
    const auto result = db.query(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    QStringList names;
    for (const QVariantList& row : result->rows)
        names.append(row.at(0).toString());
    return names;
}

} // namespace

class SchemaMigrationTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds a setup script, whether run() should succeed, the version it should then
    // report, whether jingzhigengxin should exist, and how many jingzhib days should remain. An
    // empty setup stands for the shipped file. storedDays is 2 wherever the setup inserted the two
    // 000001 days.
    void upgradesOlderFilesWhole_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("historyTables");
        QTest::addColumn<int>("storedDays");
        QTest::newRow("shipped file") << QString() << true << CurrentLayoutVersion << true << 0;
        QTest::newRow("file without the history") << FirstLayout << true << CurrentLayoutVersion << true << 0;
        QTest::newRow("history with an index") << HistoryWithIndexLayout << true << CurrentLayoutVersion << true << 2;
        QTest::newRow("keyed history, no ledger") << KeyedHistoryLayout << true << CurrentLayoutVersion << true << 2;
        QTest::newRow("ledger, no date ranges") << LedgerLayout << true << CurrentLayoutVersion << true << 2;
        QTest::newRow("date ranges, no trading days") << RangesLayout << true << CurrentLayoutVersion << true << 2;
        QTest::newRow("trading days, no imports") << TradingDaysLayout << true << CurrentLayoutVersion << true << 2;
        // A version above the current one is left alone: run() fails and version() still reports
        // 99, not CurrentLayoutVersion.
        QTest::newRow("newer file") << QStringLiteral("PRAGMA user_version = 99;") << false << 99 << true << 0;
        // A step that fails undoes the steps before it.
        QTest::newRow("step fails halfway")
            << QStringLiteral("DROP TABLE jingzhigengxin; PRAGMA user_version = 0;") << false << 0 << false << 0;
    }
    void upgradesOlderFilesWhole()
    {
        QFETCH(QString, setup);
        QFETCH(bool, succeeds);
        QFETCH(int, version);
        QFETCH(bool, historyTables);
        QFETCH(int, storedDays);
        TestDatabase fixture;
        QVERIFY(fixture.execScript(setup));
        // The fetch stamp is set before migrating, so the last check can show that the migration
        // leaves banben untouched.
        QVERIFY(fixture.exec(QStringLiteral("update banben set jijinshuju='2024-07-03 18:00:00'")));

        Database db = fixture.open();
        SchemaMigration migration(db);
        // The result of run(), version() and errorString() must agree: the error text is empty
        // exactly when the run succeeded.
        QCOMPARE(migration.run(), succeeds);
        QCOMPARE(migration.version(), version);
        QCOMPARE(tables(db).contains(QStringLiteral("jingzhigengxin")), historyTables);
        QCOMPARE(migration.errorString().isEmpty(), succeeds);
        if (succeeds) {
            // The stored days come through, and a fund's day is still stored once only.
            const auto days =
                db.query(QStringLiteral("select riqi, unitvalue, leijivalue from jingzhib order by riqi"));
            QCOMPARE(days->rowCount(), storedDays);
            if (storedDays > 0) {
                // The last day by riqi is 2024-07-03, with unit value 1.02 and a NULL accumulated
                // value, so the NULL must come through the copy still NULL.
                QCOMPARE(days->rows.constLast(), (QVariantList{QStringLiteral("2024-07-03"), 1.02, QVariant()}));
            }
            const QVariantList day{QStringLiteral("000001"), QStringLiteral("2024-07-03"), 1.0};
            const QString insert = QStringLiteral("insert into jingzhib (code, riqi, unitvalue) values (?,?,?)");
            // The first insert of 000001 on 2024-07-03 succeeds only where no days were stored;
            // where the layout already held that day it fails. The repeat always fails, so
            // jingzhib keeps one row per fund and day.
            QCOMPARE(db.exec(insert, day), storedDays == 0);
            QVERIFY(!db.exec(insert, day));
        }
        if (succeeds) {
            // The tables a step adds are there, empty unless the file had them, and no row of the older
            // file is lost.
            const int ledgerRows = setup == LedgerLayout ? 1 : 0;
            for (const QString& table :
                 {QStringLiteral("maichub"), QStringLiteral("fenhongb"), QStringLiteral("dingtoub"),
                  QStringLiteral("dingtoutiaoguo"), QStringLiteral("fenhongfangshi")})
                QCOMPARE(db.query(QStringLiteral("select count(*) from ") + table)->value(0, 0).toInt(), ledgerRows);
            // qujiangengxin and qujianb keep the single row RangesLayout wrote. qujianjijin has no
            // setup rows and must stay empty in every case.
            const int rangeRows = setup == RangesLayout ? 1 : 0;
            for (const QString& table :
                 {QStringLiteral("qujiangengxin"), QStringLiteral("qujianb"), QStringLiteral("qujianjijin")})
                QCOMPARE(db.query(QStringLiteral("select count(*) from ") + table)->value(0, 0).toInt(),
                         table == QStringLiteral("qujianjijin") ? 0 : rangeRows);
            // The first insert succeeds and the identical second one fails, so qujianb refuses a
            // duplicate row. RangesLayout's own row (1, '000002') does not clash with it.
            QVERIFY(db.exec(QStringLiteral("insert into qujianb values (1, '000001', 2.5)")));
            QVERIFY(!db.exec(QStringLiteral("insert into qujianb values (1, '000001', 2.5)")));
            // Only the site's daily growth tells a holiday's value apart: the stored days stay unmarked, and
            // every stored history is fetched again, its fetch time forgotten.
            QCOMPARE(db.query(QStringLiteral("select count(*) from jingzhib where jiaoyiri is not null"))
                         ->value(0, 0)
                         .toInt(),
                     0);
            // jingzhigengxin ends empty even where the layout stored a fetch time of 2024-07-03
            // 18:00:00.
            QCOMPARE(db.query(QStringLiteral("select count(*) from jingzhigengxin"))->value(0, 0).toInt(), 0);
            // jingzhib now takes five values, and the last one is the trading-day mark, here 0.
            QVERIFY(db.exec(QStringLiteral("insert into jingzhib values ('000002', '2024-07-06', 1.0, 1.0, 0)")));
            // The imports' tables are there and empty; the ledger's rows stay.
            for (const QString& table : {QStringLiteral("goumaifene"), QStringLiteral("fenhongjilu")})
                QCOMPARE(db.query(QStringLiteral("select count(*) from ") + table)->value(0, 0).toInt(), 0);
        }
        // The purchase TradingDaysLayout stored survives the step that adds the import tables.
        if (setup == TradingDaysLayout)
            QCOMPARE(db.query(QStringLiteral("select count(*) from goumaib"))->value(0, 0).toInt(), 1);
        // KeyedHistoryLayout put one row in each of these tables, so each must still hold at least
        // one row. A failure names the table.
        if (setup == KeyedHistoryLayout) {
            for (const QString& table :
                 {QStringLiteral("goumaib"), QStringLiteral("guanzhub"), QStringLiteral("newguizongb"),
                  QStringLiteral("quanzhongcan"), QStringLiteral("jijinleibie")})
                QVERIFY2(db.query(QStringLiteral("select count(*) from ") + table)->value(0, 0).toInt() > 0,
                         qPrintable(table));
        }
        // Nothing else of the file changes.
        QCOMPARE(db.query(QStringLiteral("select jijinshuju from banben"))->value(0, 0).toString(),
                 QStringLiteral("2024-07-03 18:00:00"));
    }

    // A confirmed share count belongs to the purchase as recorded, in a shipped file and an upgraded one alike.
    void confirmedSharesLeaveWithTheirPurchase_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        // rename touches only name and shengoufei, and sameValues writes riqi, code and zongjine
        // back unchanged; both must keep the share count. A changed amount, day or fund, or a
        // delete, must drop it.
        const QString rename = QStringLiteral("update goumaib set name='乙', shengoufei=1.5");
        const QString sameValues = QStringLiteral("update goumaib set riqi=riqi, code=code, zongjine=zongjine");
        // Every case runs twice: once on the shipped file (empty setup) and once on a file
        // upgraded from TradingDaysLayout. The layout name is prefixed so the row names stay
        // distinct.
        for (const auto& [layout, setup] : {std::pair{"shipped", QString()}, {"upgraded", TradingDaysLayout}}) {
            const QString prefix = QString::fromLatin1(layout) + QLatin1Char(' ');
            QTest::newRow(qPrintable(prefix + "name and fee changed")) << setup << rename << true;
            QTest::newRow(qPrintable(prefix + "saved unchanged")) << setup << sameValues << true;
            QTest::newRow(qPrintable(prefix + "amount changed"))
                << setup << QStringLiteral("update goumaib set zongjine=2000") << false;
            QTest::newRow(qPrintable(prefix + "day changed"))
                << setup << QStringLiteral("update goumaib set riqi='2024-07-02 00:00:00'") << false;
            QTest::newRow(qPrintable(prefix + "fund changed"))
                << setup << QStringLiteral("update goumaib set code='000002'") << false;
            QTest::newRow(qPrintable(prefix + "deleted")) << setup << QStringLiteral("delete from goumaib") << false;
        }
    }
    void confirmedSharesLeaveWithTheirPurchase()
    {
        QFETCH(QString, setup);
        QFETCH(QString, change);
        QFETCH(bool, kept);
        TestDatabase fixture;
        QVERIFY(fixture.execScript(setup));
        Database db = fixture.open();
        QVERIFY(SchemaMigration(db).run());
        // Any purchase the setup left behind is cleared, so the two inserted below are the only
        // rows. Each row's rowid is taken from lastInsertRowId.
        QVERIFY(db.exec(QStringLiteral("delete from goumaib")));
        QVERIFY(db.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine) values (?,?,?,?)"),
                        {QStringLiteral("2024-07-01 00:00:00"), QStringLiteral("000001"), QStringLiteral("甲"), 1000}));
        const qint64 purchase = db.lastInsertRowId();
        QVERIFY(db.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine) values (?,?,?,?)"),
                        {QStringLiteral("2024-07-05 00:00:00"), QStringLiteral("000003"), QStringLiteral("丙"), 500}));
        const qint64 other = db.lastInsertRowId();
        // The first purchase gets 980.5 confirmed shares and the other gets 400.0. The change
        // never touches the other purchase, so its share count must always remain.
        QVERIFY(db.exec(QStringLiteral("insert into goumaifene (goumai, fene) values (?,?), (?,?)"),
                        {purchase, 980.5, other, 400.0}));

        // The change is limited to the first purchase by its rowid.
        QVERIFY(db.exec(change + QStringLiteral(" where rowid=?"), {purchase}));
        const auto left = db.query(QStringLiteral("select goumai, fene from goumaifene order by goumai"));
        QList<QVariantList> expected;
        // The expected list is ordered by goumai, and the first purchase was inserted first, so it
        // sorts before the other.
        if (kept)
            expected.append({purchase, 980.5});
        expected.append({other, 400.0});
        QCOMPARE(left->rows, expected);
    }

    // An older file starts and is upgraded with no message. A file one version newer is refused,
    // and the message names both its version and CurrentLayoutVersion.
    void programsRefuseANewerFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("message");
        QTest::newRow("older file") << FirstLayout << true << QString();
        const int newer = CurrentLayoutVersion + 1;
        QTest::newRow("newer file") << QStringLiteral("PRAGMA user_version = %1;").arg(newer) << false
                                    << QStringLiteral("是较新版本的程序写的（数据版本 %1），本程序只认识到版本 %2。")
                                           .arg(newer)
                                           .arg(CurrentLayoutVersion);
    }
    void programsRefuseANewerFile()
    {
        QFETCH(QString, setup);
        QFETCH(bool, starts);
        QFETCH(QString, message);
        TestDatabase fixture;
        QVERIFY(fixture.execScript(setup));
        ScriptedPrompt prompt;
        // prepareDatabase returns whether the program may start, and ScriptedPrompt records each
        // message it would have shown.
        QCOMPARE(prepareDatabase(fixture.settings(), prompt), starts);
        if (starts) {
            QVERIFY(prompt.shown.isEmpty());
            // The version is read back through the fixture rather than the migration, so this
            // checks what was actually written to the file.
            QCOMPARE(fixture.query(QStringLiteral("PRAGMA user_version")).value(0, 0).toInt(), CurrentLayoutVersion);
        } else {
            QCOMPARE(prompt.shown.size(), 1);
            // The shown text only has to contain the expected sentence, and the whole text is
            // printed if it does not.
            QVERIFY2(prompt.lastText().contains(message), qPrintable(prompt.lastText()));
        }
    }
};

QTEST_GUILESS_MAIN(SchemaMigrationTest)
#include "SchemaMigrationTest.moc"
