/*
 * Tests DatabaseBackup's backup and restore against a BackupFixture, which gives an encrypted
 * database filled with funds and a watch list plus an empty backup folder. Most tests first make a
 * good backup, then change the live data, the backup file or the answer given, and check the
 * result's message, its done flag, the bytes of the live file and backup file, and the folder
 * listings. restore takes a callback that is shown a question and returns whether to go on; the
 * tests record whether it was called and with what text. Older layouts come from OlderLayouts
 * scripts run on the backup file, and SchemaMigration reports the version the restored file ends
 * at.
 */
#include "DatabaseBackup.h"
#include "BackupFixture.h"
#include "OlderLayouts.h"
#include "SchemaMigration.h"

#include <QTest>

namespace {

// Expected result texts; BadBackup and RestoreFailed are only prefixes, which the tests compare
// with startsWith because a detail follows them.
const QString BackupDone = QStringLiteral("数据备份成功！");
const QString RestoreDone = QStringLiteral("数据还原成功！");
const QString BadBackup = QStringLiteral("备份文件不是可用的基金数据库，没有还原：");
const QString RestoreFailed = QStringLiteral("还原数据库失败：");

// Runs `setup` on the backup file, as an older or a newer program would have left it; fails the calling
// test when it does not run.
void changeBackup(const BackupFixture& fixture, const QString& setup)
{
    Database backupFile;
    // The backup is opened with the live key, since both files are encrypted with it.
    QVERIFY(backupFile.open(fixture.backupFile(), fixture.database.settings().databaseKey));
    // QVERIFY returns only from this helper, so each caller checks QTest::currentTestFailed
    // afterwards.
    QVERIFY2(backupFile.execScript(setup), qPrintable(backupFile.errorString()));
}

// OK to the question before a restore.
bool agree(const QString&)
{
    // Answers yes to every question, for tests about what happens after the question.
    return true;
}

} // namespace

class DatabaseBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void backupIsAnEncryptedCopyOfEveryRow();
    void backupReplacesAnOlderCopy();
    void defaultFolderIsCreatedWhenMissing();
    void otherFoldersAreNeverCreated_data();
    void otherFoldersAreNeverCreated();
    void cancelledBackupDoesNothing_data();
    void cancelledBackupDoesNothing();
    void failedBackupKeepsTheOlderCopy_data();
    void failedBackupKeepsTheOlderCopy();
    void backupIntoTheProgramFolderIsRefused();

    void restoreBringsBackTheBackedUpData();
    void restoreReachesConnectionsAlreadyOpen();
    void restoreReplacesALiveFileThatNoLongerOpens();
    void restoreLeavesALiveFileThatAnotherProgramKeepsLocked();
    void restoreChecksTheLayoutVersion_data();
    void restoreChecksTheLayoutVersion();
    void refusedRestoreLeavesTheLiveDatabase_data();
    void refusedRestoreLeavesTheLiveDatabase();
    void restoreAsksFirstNamingTheBackupsVersionAndDate_data();
    void restoreAsksFirstNamingTheBackupsVersionAndDate();
};

void DatabaseBackupTest::backupIsAnEncryptedCopyOfEveryRow()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    // The snapshot has more than 2000 lines because fill puts 2000 funds into newguizongb, one
    // line each, plus one line per query.
    const QStringList live = databaseContents(fixture.database.path(), fixture.database.settings().databaseKey);
    QVERIFY(live.size() > 2000);

    // The default folder does not exist; this test never uses it, since it names the backup folder
    // itself.
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    const MaintenanceResult result = backup.backup(fixture.backupFolder());
    QCOMPARE(result.message, BackupDone);
    QVERIFY(result.done);

    // Only the finished copy remains in the folder, with no work file left beside it.
    QCOMPARE(folderEntries(fixture.backupFolder()), QStringList{QStringLiteral("jijindata.rdlc")});
    // The copy does not begin with the plain SQLite header, so it was written encrypted.
    QVERIFY(!isPlainSqlite(fixture.backupFile()));
    QCOMPARE(databaseContents(fixture.backupFile(), fixture.database.settings().databaseKey), live);
    // The ledger's records travel with the copy.
    Database copy;
    QVERIFY(copy.open(fixture.backupFile(), fixture.database.settings().databaseKey));
    // databaseContents does not read the ledger tables, so they are checked one by one here.
    QCOMPARE(copy.query(QStringLiteral("select code, riqi, fene from maichub"))->rows,
             (QList<QVariantList>{{QStringLiteral("000007"), QStringLiteral("2026-03-02"), 100.0}}));
    QCOMPARE(copy.query(QStringLiteral("select jine, zhouqi, ri, kaishi from dingtoub"))->rows,
             (QList<QVariantList>{{500.0, qlonglong(3), qlonglong(8), QStringLiteral("2026-01-08")}}));
    QCOMPARE(copy.query(QStringLiteral("select fene from goumaifene"))->rows, (QList<QVariantList>{{987.65}}));
    QCOMPARE(copy.query(QStringLiteral("select code, riqi, jine, fene from fenhongjilu"))->rows,
             (QList<QVariantList>{{QStringLiteral("000007"), QStringLiteral("2026-03-01"), 12.5, QVariant()}}));
    Database withoutKey;
    // Opening without a key must fail, which shows the key is required to read the copy.
    QVERIFY(!withoutKey.open(fixture.backupFile(), QString()));
}

void DatabaseBackupTest::backupReplacesAnOlderCopy()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);

    // Both the watch list and the data date change between the two backups, so a stale copy would
    // differ.
    QVERIFY(fixture.database.exec(QStringLiteral("delete from guanzhub")));
    QVERIFY(fixture.database.exec(QStringLiteral("update banben set jijinshuju=?"),
                                  {QStringLiteral("2026-03-10 17:05:09")}));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);

    const QString key = fixture.database.settings().databaseKey;
    QCOMPARE(databaseContents(fixture.backupFile(), key), databaseContents(fixture.database.path(), key));
    // The second backup replaces the first in place: still one entry.
    QCOMPARE(folderEntries(fixture.backupFolder()), QStringList{QStringLiteral("jijindata.rdlc")});
}

void DatabaseBackupTest::defaultFolderIsCreatedWhenMissing()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    // The answer equals the default folder, the one case where a missing folder is created.
    const QString defaultFolder = fixture.backupFolder() + QStringLiteral("基金筛选数据备份/");
    QVERIFY(!QFileInfo::exists(defaultFolder));

    DatabaseBackup backup(fixture.database.settings(), defaultFolder);
    QCOMPARE(backup.backup(defaultFolder).message, BackupDone);
    QVERIFY(QFileInfo(defaultFolder).isDir());
    const QString key = fixture.database.settings().databaseKey;
    QCOMPARE(databaseContents(defaultFolder + QStringLiteral("jijindata.rdlc"), key),
             databaseContents(fixture.database.path(), key));
}

void DatabaseBackupTest::otherFoldersAreNeverCreated_data()
{
    QTest::addColumn<QString>("answer");

    // Relative to the backup folder; the default folder is "基金筛选数据备份/" there and does not exist.
    QTest::newRow("another folder") << QStringLiteral("别的文件夹");
    // Differs from the default only by its closing slash, so it must not count as the default.
    QTest::newRow("default without its closing slash") << QStringLiteral("基金筛选数据备份");
    QTest::newRow("inside the missing default") << QStringLiteral("基金筛选数据备份/子文件夹/");
    // A blank answer is passed as it is; see the test, which does not prefix it with the folder.
    QTest::newRow("blank") << QStringLiteral(" ");
}

void DatabaseBackupTest::otherFoldersAreNeverCreated()
{
    QFETCH(QString, answer);

    BackupFixture fixture;
    // Only non-blank answers are joined to the backup folder, so the expected message repeats
    // whatever was typed.
    const QString typed = answer.trimmed().isEmpty() ? answer : fixture.backupFolder() + answer;
    DatabaseBackup backup(fixture.database.settings(), fixture.backupFolder() + QStringLiteral("基金筛选数据备份/"));
    const MaintenanceResult result = backup.backup(typed);
    QCOMPARE(result.message, QStringLiteral("请先建立备份文件夹:") + typed);
    QVERIFY(!result.done);
    // Nothing is made in the backup folder, not even the default folder.
    QVERIFY(folderEntries(fixture.backupFolder()).isEmpty());
}

void DatabaseBackupTest::cancelledBackupDoesNothing_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    // No answer and an empty answer must both end as a cancelled backup.
    QTest::newRow("cancel") << std::optional<QString>();
    QTest::newRow("empty answer") << std::optional<QString>(QString());
}

void DatabaseBackupTest::cancelledBackupDoesNothing()
{
    QFETCH(std::optional<QString>, answer);

    BackupFixture fixture;
    const QString defaultFolder = fixture.backupFolder() + QStringLiteral("基金筛选数据备份/");
    DatabaseBackup backup(fixture.database.settings(), defaultFolder);
    const MaintenanceResult result = backup.backup(answer);
    QCOMPARE(result.message, QStringLiteral("已取消备份数据库!"));
    QVERIFY(!result.done);
    QVERIFY(folderEntries(fixture.backupFolder()).isEmpty());
}

void DatabaseBackupTest::failedBackupKeepsTheOlderCopy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("live database unreadable") << QStringLiteral("live");
    QTest::newRow("work file cannot be made") << QStringLiteral("work file");
}

void DatabaseBackupTest::failedBackupKeepsTheOlderCopy()
{
    QFETCH(QString, fault);

    BackupFixture fixture;
    QVERIFY(fixture.fill());
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);
    // The first copy's bytes, which a failed backup must leave untouched.
    const QByteArray older = fileBytes(fixture.backupFile());

    QStringList expectedEntries = {QStringLiteral("jijindata.rdlc")};
    if (fault == QLatin1String("live")) {
        // 4096 bytes of 'x' replace the live file, so it can no longer be read as a database.
        QVERIFY(writeBytes(fixture.database.path(), QByteArray(4096, 'x')));
    } else {
        // A folder where the new copy is first written, with something in it, so it cannot be cleared away.
        QVERIFY(QDir(fixture.backupFolder()).mkpath(QStringLiteral("jijindata.rdlc.tmp/inside")));
        // The work folder cannot be removed, so it stays and appears in the listing.
        expectedEntries.append(QStringLiteral("jijindata.rdlc.tmp"));
    }
    const MaintenanceResult result = backup.backup(fixture.backupFolder());
    QVERIFY2(result.message.startsWith(QStringLiteral("备份数据库失败：")), qPrintable(result.message));
    // The message must carry a detail after the prefix.
    QVERIFY(result.message.size() > QStringLiteral("备份数据库失败：").size());
    QVERIFY(!result.done);
    QCOMPARE(fileBytes(fixture.backupFile()), older);
    QCOMPARE(folderEntries(fixture.backupFolder()), expectedEntries);
}

void DatabaseBackupTest::backupIntoTheProgramFolderIsRefused()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    const QByteArray live = fileBytes(fixture.database.path());
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    // The program folder holds the live file under the backup file's name, so a backup there would
    // write over the live data; the live bytes must stay the same.
    const MaintenanceResult result = backup.backup(fixture.database.folder());
    QVERIFY2(result.message.startsWith(QStringLiteral("备份数据库失败：")), qPrintable(result.message));
    QVERIFY(!result.done);
    QCOMPARE(fileBytes(fixture.database.path()), live);
    QCOMPARE(folderEntries(fixture.database.folder()), QStringList{QStringLiteral("jijindata.rdlc")});
}

void DatabaseBackupTest::restoreBringsBackTheBackedUpData()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    const QString key = fixture.database.settings().databaseKey;
    const QStringList backedUp = databaseContents(fixture.database.path(), key);
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);

    // Four tables change after the backup, so a restore that missed any of them would show in the
    // comparison.
    QVERIFY(fixture.database.exec(QStringLiteral("delete from newguizongb where code>?"), {QStringLiteral("000100")}));
    QVERIFY(fixture.database.exec(QStringLiteral("insert into guanzhub(code,name) values(?,?)"),
                                  {QStringLiteral("519999"), QStringLiteral("后来加的")}));
    QVERIFY(fixture.database.exec(QStringLiteral("delete from goumaib")));
    QVERIFY(fixture.database.exec(QStringLiteral("delete from fenhongjilu")));
    QVERIFY(databaseContents(fixture.database.path(), key) != backedUp);

    const MaintenanceResult result = backup.restore(fixture.backupFolder(), agree);
    QCOMPARE(result.message, RestoreDone);
    QVERIFY(result.done);
    QCOMPARE(databaseContents(fixture.database.path(), key), backedUp);
    // The ledger's imported records come back with the purchase list.
    QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from goumaifene")).value(0, 0).toInt(), 1);
    QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from fenhongjilu")).value(0, 0).toInt(), 1);
    // The restored live file is still encrypted.
    QVERIFY(!isPlainSqlite(fixture.database.path()));
    // The restore leaves no work files beside the live file.
    QCOMPARE(folderEntries(fixture.database.folder()), QStringList{QStringLiteral("jijindata.rdlc")});
}

void DatabaseBackupTest::restoreReachesConnectionsAlreadyOpen()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);
    QVERIFY(fixture.database.exec(QStringLiteral("delete from guanzhub")));

    // Stands in for Dravenor holding the file open while the user restores.
    Database other = fixture.database.open();
    QVERIFY(other.isOpen());
    QCOMPARE(other.query(QStringLiteral("select count(*) from guanzhub"))->value(0, 0).toLongLong(), 0);

    QCOMPARE(backup.restore(fixture.backupFolder(), agree).message, RestoreDone);
    const auto watched = other.query(QStringLiteral("select code from guanzhub"));
    QVERIFY2(watched, qPrintable(other.errorString()));
    QCOMPARE(watched->rowCount(), 1);
    QCOMPARE(watched->value(0, 0).toString(), QStringLiteral("000007"));
    // A write through the earlier connection must succeed after the restore.
    QVERIFY(other.exec(QStringLiteral("update banben set help=?"), {0}));
}

void DatabaseBackupTest::restoreReplacesALiveFileThatNoLongerOpens()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    const QString key = fixture.database.settings().databaseKey;
    const QStringList backedUp = databaseContents(fixture.database.path(), key);
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);

    // 8192 bytes that are no database; restore goes ahead, since the live file need not open for
    // it to be replaced.
    QVERIFY(writeBytes(fixture.database.path(), QByteArray(8192, '\x5a')));
    QCOMPARE(backup.restore(fixture.backupFolder(), agree).message, RestoreDone);
    QCOMPARE(databaseContents(fixture.database.path(), key), backedUp);
    QCOMPARE(folderEntries(fixture.database.folder()), QStringList{QStringLiteral("jijindata.rdlc")});
}

// While another program commits, the file is locked for every reader; it must then be waited for or left
// alone, never swapped under the other program's transaction.
void DatabaseBackupTest::restoreLeavesALiveFileThatAnotherProgramKeepsLocked()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);
    QVERIFY(fixture.database.exec(QStringLiteral("delete from guanzhub")));

    Database other = fixture.database.open();
    // The exclusive transaction holds the lock while restore runs, and restore must fail.
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(other.exec(QStringLiteral("insert into guanzhub(code,name) values(?,?)"),
                       {QStringLiteral("519999"), QStringLiteral("提交中")}));
    const MaintenanceResult result = backup.restore(fixture.backupFolder(), agree);
    QVERIFY(!result.done);
    QVERIFY2(result.message.startsWith(QStringLiteral("还原数据库失败：")), qPrintable(result.message));
    QVERIFY(other.commit());

    const QueryResult watched = fixture.database.query(QStringLiteral("select code from guanzhub"));
    // Only the row committed by the other connection is present; the backup's watch entry is
    // absent, so the file was never swapped.
    QCOMPARE(watched.rows, QList<QVariantList>({{QStringLiteral("519999")}}));
}

void DatabaseBackupTest::restoreChecksTheLayoutVersion_data()
{
    QTest::addColumn<QString>("setup"); // run on the backup file
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("message");

    // One past the newest layout this program knows, which must be refused with both version
    // numbers in the message.
    const int newer = CurrentLayoutVersion + 1;
    QTest::newRow("newer backup") << QStringLiteral("PRAGMA user_version = %1;").arg(newer) << false
                                  << QStringLiteral(
                                         "备份文件是较新版本的程序写的（数据版本 %1），本程序只认识到版本 %2，"
                                         "没有还原。请安装新版本的程序后再还原。")
                                         .arg(newer)
                                         .arg(CurrentLayoutVersion);
    // Each older layout must be upgraded during the restore and then succeed.
    QTest::newRow("backup without the histories") << FirstLayout << true << RestoreDone;
    QTest::newRow("backup with the first history layout") << HistoryWithIndexLayout << true << RestoreDone;
    QTest::newRow("backup from before the ledger")
        << WithoutLedger + QStringLiteral("INSERT INTO jingzhib VALUES ('000001', '2024-07-02', 1.01, 1.51);"
                                          "PRAGMA user_version = 2;")
        << true << RestoreDone;
    QTest::newRow("backup from before the date ranges")
        << WithoutRanges + QStringLiteral("INSERT INTO maichub (code, riqi, fene) VALUES ('000001', '2024-07-03', 10);"
                                          "PRAGMA user_version = 3;")
        << true << RestoreDone;
    QTest::newRow("backup from before the trading days")
        << WithoutTradingDays + QStringLiteral("INSERT INTO jingzhib VALUES ('000001', '2024-07-02', 1.01, 1.51);"
                                               "PRAGMA user_version = 4;")
        << true << RestoreDone;
    // The upgrade of the working copy fails halfway: nothing of it reaches the live file.
    QTest::newRow("older backup that cannot be upgraded")
        << QStringLiteral("DROP TABLE jingzhigengxin; PRAGMA user_version = 0;") << false << RestoreFailed;
}

void DatabaseBackupTest::restoreChecksTheLayoutVersion()
{
    QFETCH(QString, setup);
    QFETCH(bool, restored);
    QFETCH(QString, message);

    BackupFixture fixture;
    QVERIFY(fixture.fill());
    const QString key = fixture.database.settings().databaseKey;
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);
    changeBackup(fixture, setup);
    // Stops the test when changeBackup failed, since its QVERIFY returned only from the helper.
    if (QTest::currentTestFailed())
        return;
    const QByteArray backupBytes = fileBytes(fixture.backupFile());
    const QStringList backedUp = databaseContents(fixture.backupFile(), key);
    QVERIFY(fixture.database.exec(QStringLiteral("delete from guanzhub")));
    const QByteArray live = fileBytes(fixture.database.path());

    const MaintenanceResult result = backup.restore(fixture.backupFolder(), agree);
    QCOMPARE(result.done, restored);
    QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
    // The backup file's bytes never change, so any upgrade runs on a working copy.
    QCOMPARE(fileBytes(fixture.backupFile()), backupBytes);
    QCOMPARE(folderEntries(fixture.database.folder()), QStringList{QStringLiteral("jijindata.rdlc")});
    if (!restored) {
        // On refusal the live file is byte for byte what it was.
        QCOMPARE(fileBytes(fixture.database.path()), live);
        return;
    }
    // The live file holds the backup's data at the layout both programs start with.
    QCOMPARE(databaseContents(fixture.database.path(), key), backedUp);
    Database restoredFile = fixture.database.open();
    // After a successful restore the file is at CurrentLayoutVersion, and the tables added by the
    // upgrades accept rows.
    QCOMPARE(SchemaMigration(restoredFile).version(), CurrentLayoutVersion);
    QVERIFY(restoredFile.exec(QStringLiteral("insert into jingzhib (code, riqi, unitvalue) values (?,?,?)"),
                              {QStringLiteral("000002"), QStringLiteral("2024-07-03"), 1.0}));
    QVERIFY(restoredFile.exec(QStringLiteral("insert into jingzhigengxin (code, gengxin) values (?,?)"),
                              {QStringLiteral("000002"), QStringLiteral("2024-07-03 18:00:00")}));
}

void DatabaseBackupTest::refusedRestoreLeavesTheLiveDatabase_data()
{
    QTest::addColumn<QString>("backupCase");
    QTest::addColumn<QString>("message");

    QTest::newRow("cancel") << QStringLiteral("cancel") << QStringLiteral("已取消还原数据库!");
    // The one case that reaches the question and then says no.
    QTest::newRow("cancel at the question") << QStringLiteral("declined") << QStringLiteral("已取消还原数据库!");
    QTest::newRow("empty answer") << QStringLiteral("empty") << QStringLiteral("已取消还原数据库!");
    QTest::newRow("missing folder") << QStringLiteral("missing folder") << QStringLiteral("没有找到备份文件夹:");
    QTest::newRow("folder without the file") << QStringLiteral("no file") << QStringLiteral("没有找到备份文件！");
    // A folder with the file's name must be treated like a missing file.
    QTest::newRow("a folder named like the file")
        << QStringLiteral("folder as file") << QStringLiteral("没有找到备份文件！");
    QTest::newRow("garbage bytes") << QStringLiteral("garbage") << BadBackup;
    QTest::newRow("empty file") << QStringLiteral("empty file") << BadBackup;
    QTest::newRow("another key") << QStringLiteral("another key") << BadBackup;
    QTest::newRow("our key, other tables") << QStringLiteral("other tables") << BadBackup;
    QTest::newRow("damaged page") << QStringLiteral("damaged") << BadBackup;
    QTest::newRow("cut short") << QStringLiteral("truncated") << BadBackup;
    // Naming the program folder points the restore at the live file itself.
    QTest::newRow("the live file itself") << QStringLiteral("live") << RestoreFailed;
}

void DatabaseBackupTest::refusedRestoreLeavesTheLiveDatabase()
{
    QFETCH(QString, backupCase);
    QFETCH(QString, message);

    BackupFixture fixture;
    QVERIFY(fixture.fill());
    const QString key = fixture.database.settings().databaseKey;
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);
    const QByteArray good = fileBytes(fixture.backupFile());
    // The live data moves on after the backup, so a restore would show.
    QVERIFY(fixture.database.exec(QStringLiteral("delete from guanzhub")));
    const QByteArray live = fileBytes(fixture.database.path());
    const QStringList liveContents = databaseContents(fixture.database.path(), key);

    // Each case starts from the backup folder as the answer and changes only what it needs.
    std::optional<QString> answer = fixture.backupFolder();
    if (backupCase == QLatin1String("cancel")) {
        answer.reset();
    } else if (backupCase == QLatin1String("empty")) {
        answer = QString();
    } else if (backupCase == QLatin1String("missing folder")) {
        answer = fixture.backupFolder() + QStringLiteral("没有的文件夹/");
        // The expected message ends with the folder that was typed.
        message += *answer;
    } else if (backupCase == QLatin1String("no file")) {
        QVERIFY(QFile::remove(fixture.backupFile()));
    } else if (backupCase == QLatin1String("folder as file")) {
        QVERIFY(QFile::remove(fixture.backupFile()));
        QVERIFY(QDir(fixture.backupFolder()).mkdir(QStringLiteral("jijindata.rdlc")));
    } else if (backupCase == QLatin1String("garbage")) {
        // 21 bytes repeated 400 times gives 8400 bytes that are no database.
        QVERIFY(writeBytes(fixture.backupFile(), QByteArray("not a database at all").repeated(400)));
    } else if (backupCase == QLatin1String("empty file")) {
        QVERIFY(writeBytes(fixture.backupFile(), QByteArray()));
    } else if (backupCase == QLatin1String("another key")) {
        QVERIFY(QFile::remove(fixture.backupFile()));
        Database other;
        // A database under another key that has two of the expected table names must still be
        // refused.
        QVERIFY(other.create(fixture.backupFile(), QStringLiteral("0123456789abcd")));
        QVERIFY(other.execScript(QStringLiteral("create table banben(jijinshuju text); "
                                                "create table newguizongb(code text, name text);")));
    } else if (backupCase == QLatin1String("other tables")) {
        QVERIFY(QFile::remove(fixture.backupFile()));
        Database other;
        QVERIFY(other.create(fixture.backupFile(), key));
        // Our key but none of the fund tables: the file opens, yet it is still refused.
        QVERIFY(other.execScript(QStringLiteral("create table notes(text text); insert into notes values('x');")));
    } else if (backupCase == QLatin1String("damaged")) {
        QByteArray damaged = good;
        // The copy is checked to be over 16 KiB; then 64 bytes from its middle are flipped with
        // 0x55 while its start stays intact.
        QVERIFY(damaged.size() > 16 * 1024);
        for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i)
            damaged[i] = char(damaged.at(i) ^ 0x55);
        QVERIFY(writeBytes(fixture.backupFile(), damaged));
    } else if (backupCase == QLatin1String("truncated")) {
        // Half of the good copy, as an interrupted copy would leave it.
        QVERIFY(writeBytes(fixture.backupFile(), good.left(good.size() / 2)));
    } else if (backupCase == QLatin1String("live")) {
        answer = fixture.database.folder();
    }

    // Only a backup that passed every check comes as far as the question.
    int asked = 0;
    const MaintenanceResult result = backup.restore(answer, [&asked, &backupCase](const QString&) {
        ++asked;
        return backupCase != QLatin1String("declined");
    });
    // Only the declined case reaches the question; every other case is stopped before it.
    QCOMPARE(asked, backupCase == QLatin1String("declined") ? 1 : 0);
    QVERIFY(!result.done);
    if (message == BadBackup || message == RestoreFailed) {
        QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
        QVERIFY(result.message.size() > message.size());
    } else {
        QCOMPARE(result.message, message);
    }
    // Whatever the case, the live bytes, the live rows and the program folder stay as they were.
    QCOMPARE(fileBytes(fixture.database.path()), live);
    QCOMPARE(databaseContents(fixture.database.path(), key), liveContents);
    QCOMPARE(folderEntries(fixture.database.folder()), QStringList{QStringLiteral("jijindata.rdlc")});
}

void DatabaseBackupTest::restoreAsksFirstNamingTheBackupsVersionAndDate_data()
{
    QTest::addColumn<QString>("setup"); // run on the backup file
    QTest::addColumn<QString>("question");
    const QString head =
        QStringLiteral("还原会用备份的数据替换现在的全部数据，现在的数据不能再找回。\n备份的数据版本：");
    // A current backup: the question shows the version number and the stored data date.
    QTest::newRow("current layout")
        << QStringLiteral("update banben set jijinshuju='2026-03-06 15:30:00';")
        << head + QStringLiteral("%1\n备份的基金数据日期：2026-03-06 15:30:00\n要还原吗？").arg(CurrentLayoutVersion);
    // An older backup with no data date: the question names the upgrade to the current version and
    // reports that no date is recorded.
    QTest::newRow("older layout, never downloaded")
        << WithoutTradingDays + QStringLiteral("update banben set jijinshuju=NULL; PRAGMA user_version = 4;")
        << head + QStringLiteral("4（较旧，还原时升级到版本 %1）\n备份的基金数据日期：没有记录\n要还原吗？")
                      .arg(CurrentLayoutVersion);
}

void DatabaseBackupTest::restoreAsksFirstNamingTheBackupsVersionAndDate()
{
    QFETCH(QString, setup);
    QFETCH(QString, question);
    BackupFixture fixture;
    QVERIFY(fixture.fill());
    DatabaseBackup backup(fixture.database.settings(), QStringLiteral("/nonexistent/default/"));
    QCOMPARE(backup.backup(fixture.backupFolder()).message, BackupDone);
    changeBackup(fixture, setup);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(fixture.database.exec(QStringLiteral("delete from guanzhub")));
    const QByteArray live = fileBytes(fixture.database.path());

    QStringList asked;
    // Makes a callback that records each question and gives the fixed answer.
    const auto answering = [&asked](bool ok) {
        return [&asked, ok](const QString& text) {
            asked.append(text);
            return ok;
        };
    };
    const MaintenanceResult declined = backup.restore(fixture.backupFolder(), answering(false));
    // The question is asked exactly once, with the expected text, even though the answer is no.
    QCOMPARE(asked, QStringList{question});
    QCOMPARE(declined.message, QStringLiteral("已取消还原数据库!"));
    QVERIFY(!declined.done);
    QCOMPARE(fileBytes(fixture.database.path()), live);

    const MaintenanceResult restored = backup.restore(fixture.backupFolder(), answering(true));
    // The second restore asks the same question again before going on.
    QCOMPARE(asked, (QStringList{question, question}));
    QCOMPARE(restored.message, RestoreDone);
    // The restore brings back the watched fund deleted after the backup.
    QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from guanzhub")).value(0, 0).toInt(), 1);
}

QTEST_GUILESS_MAIN(DatabaseBackupTest)
#include "DatabaseBackupTest.moc"
