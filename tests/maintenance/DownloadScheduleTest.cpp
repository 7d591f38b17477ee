#include "DownloadSchedule.h"
#include "RecordingDesktop.h"
#include "TestDatabase.h"

#include <QFile>
#include <QLockFile>
#include <QTest>

namespace {

const QString AlreadyToday = QStringLiteral("今天已下载过,不需要重复下载。");

// Puts an empty file where the downloader's program is expected; nothing runs it.
bool placeDownloader(const TestDatabase& database)
{
    QFile program(database.folder() + QStringLiteral("dravenor"));
    return program.open(QIODevice::WriteOnly);
}

} // namespace

class DownloadScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void onceADay_data();
    void onceADay();
    void missingDownloaderIsNamed();
    void failedStartIsReported();
    void unreadableStampStartsNothing();
    void runningDownloaderIsNotStartedAgain();
};

void DownloadScheduleTest::onceADay_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<QVariant>("stamp");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("starts");

    const QDateTime morning(QDate(2026, 3, 10), QTime(9, 30));
    QTest::newRow("yesterday 23:59, now 00:01") << true << QVariant(QStringLiteral("2026-03-09 23:59:00"))
                                                << QDateTime(QDate(2026, 3, 10), QTime(0, 1)) << true;
    QTest::newRow("today 00:00:01") << true << QVariant(QStringLiteral("2026-03-10 00:00:01")) << morning << false;
    QTest::newRow("today, a second before now")
        << true << QVariant(QStringLiteral("2026-03-10 09:29:59")) << morning << false;
    QTest::newRow("later today (clock set back)")
        << true << QVariant(QStringLiteral("2026-03-10 22:00:00")) << morning << false;
    QTest::newRow("tomorrow (clock set back)")
        << true << QVariant(QStringLiteral("2026-03-11 08:00:00")) << morning << false;
    QTest::newRow("over new year") << true << QVariant(QStringLiteral("2025-12-31 23:59:59"))
                                   << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << true;
    QTest::newRow("a year ago") << true << QVariant(QStringLiteral("2025-03-10 09:30:00")) << morning << true;
    QTest::newRow("yesterday, date only") << true << QVariant(QStringLiteral("2026-03-09")) << morning << true;
    QTest::newRow("today, date only") << true << QVariant(QStringLiteral("2026-03-10")) << morning << false;
    QTest::newRow("no stamp") << true << QVariant() << morning << true;
    QTest::newRow("empty stamp") << true << QVariant(QString()) << morning << true;
    QTest::newRow("not a date") << true << QVariant(QStringLiteral("gestern")) << morning << true;
    QTest::newRow("no banben row") << false << QVariant() << morning << true;
}

void DownloadScheduleTest::onceADay()
{
    QFETCH(bool, hasRow);
    QFETCH(QVariant, stamp);
    QFETCH(QDateTime, now);
    QFETCH(bool, starts);

    TestDatabase database;
    QVERIFY(database.isValid());
    QVERIFY(placeDownloader(database));
    if (hasRow)
        QVERIFY(database.exec(QStringLiteral("update banben set jijinshuju=?"), {stamp}));
    else
        QVERIFY(database.exec(QStringLiteral("delete from banben")));

    RecordingDesktop desktop;
    DownloadSchedule schedule(database.settings(), desktop);
    const DownloadSchedule::Outcome outcome = schedule.launch(now);
    if (starts) {
        QCOMPARE(outcome, DownloadSchedule::Outcome::Started);
        QCOMPARE(schedule.message(), QString());
        QCOMPARE(desktop.started.size(), 1);
        QCOMPARE(desktop.started.first().program, database.folder() + QStringLiteral("dravenor"));
        QCOMPARE(desktop.started.first().arguments, QStringList{QStringLiteral("jijinsheng")});
    } else {
        QCOMPARE(outcome, DownloadSchedule::Outcome::AlreadyDownloadedToday);
        QCOMPARE(schedule.message(), AlreadyToday);
        QVERIFY(desktop.started.isEmpty());
    }
}

void DownloadScheduleTest::missingDownloaderIsNamed()
{
    TestDatabase database;
    QVERIFY(database.exec(QStringLiteral("update banben set jijinshuju=?"), {QStringLiteral("2026-03-01 10:00:00")}));
    RecordingDesktop desktop;
    DownloadSchedule schedule(database.settings(), desktop);
    QCOMPARE(schedule.launch(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), DownloadSchedule::Outcome::DownloaderMissing);
    QCOMPARE(schedule.message(),
             QStringLiteral("找不到数据下载程序：") + database.folder() + QStringLiteral("dravenor"));
    QVERIFY(desktop.started.isEmpty());
}

void DownloadScheduleTest::failedStartIsReported()
{
    TestDatabase database;
    QVERIFY(placeDownloader(database));
    QVERIFY(database.exec(QStringLiteral("update banben set jijinshuju=?"), {QStringLiteral("2026-03-01 10:00:00")}));
    RecordingDesktop desktop;
    desktop.startSucceeds = false;
    DownloadSchedule schedule(database.settings(), desktop);
    QCOMPARE(schedule.launch(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), DownloadSchedule::Outcome::StartFailed);
    QCOMPARE(schedule.message(),
             QStringLiteral("无法启动数据下载程序：") + database.folder() + QStringLiteral("dravenor"));
    QCOMPARE(desktop.started.size(), 1);
}

void DownloadScheduleTest::unreadableStampStartsNothing()
{
    TestDatabase database;
    QVERIFY(placeDownloader(database));
    // The table is there, as every database of ours holds it, but the stamp column is not.
    QVERIFY(database.execScript(QStringLiteral("drop table banben; create table banben(help integer);")));
    RecordingDesktop desktop;
    DownloadSchedule schedule(database.settings(), desktop);
    QCOMPARE(schedule.launch(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), DownloadSchedule::Outcome::Failed);
    QVERIFY2(schedule.message().startsWith(QStringLiteral("无法读取上次下载数据的时间：")),
             qPrintable(schedule.message()));
    QVERIFY(schedule.message().contains(QStringLiteral("jijinshuju")));
    QVERIFY(desktop.started.isEmpty());
}

// While a downloader holds its lock, the command says so instead of starting another copy, whatever
// the stamp says; a lock left by a downloader that died is no obstacle.
void DownloadScheduleTest::runningDownloaderIsNotStartedAgain()
{
    TestDatabase database;
    QVERIFY(placeDownloader(database));
    QVERIFY(database.exec(QStringLiteral("update banben set jijinshuju=?"), {QStringLiteral("2026-03-01 10:00:00")}));
    QLockFile running(database.settings().fileInProgramFolder(QStringLiteral("dravenor.lock")));
    QVERIFY(running.tryLock(0));
    RecordingDesktop desktop;
    DownloadSchedule schedule(database.settings(), desktop);
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));

    QCOMPARE(schedule.launch(now), DownloadSchedule::Outcome::DownloadRunning);
    QCOMPARE(schedule.message(), QStringLiteral("正在下载基金评级汇总数据，请等下载完成后再看。"));
    QVERIFY(desktop.started.isEmpty());

    running.unlock();
    QCOMPARE(schedule.launch(now), DownloadSchedule::Outcome::Started);
    QCOMPARE(desktop.started.size(), 1);
}

QTEST_GUILESS_MAIN(DownloadScheduleTest)
#include "DownloadScheduleTest.moc"
