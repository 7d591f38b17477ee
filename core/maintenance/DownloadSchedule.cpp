/*
 * Carries out the update-data command. launch first probes the downloader's lock, then reads the
 * last-run stamp through lastRun and closes the connection. It asks isDue whether a new calendar
 * day has begun, and only then starts the program detached with its token. Every outcome but
 * Started goes through finish, which records the user's message. Since m_message is cleared on
 * entry, message() is empty after Started.
 */
#include "DownloadSchedule.h"

#include "BanbenRow.h"
#include "Database.h"
#include "Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

DownloadSchedule::Outcome DownloadSchedule::launch(const QDateTime& now)
{
    m_message.clear();
    // The stamp is written only when a run ends, so it cannot tell that one is under way; its lock can.
    QLockFile running(m_settings.downloaderLockPath());
    running.setStaleLockTime(0);
    // With a zero wait, tryLock answers at once. The lock is released straight away because launch
    // only checks whether the downloader holds it.
    if (!running.tryLock(0))
        return finish(Outcome::DownloadRunning, QStringLiteral("正在下载基金评级汇总数据，请等下载完成后再看。"));
    running.unlock();
    Database db;
    if (!db.open(m_settings.databasePath(), m_settings.databaseKey))
        return finish(Outcome::Failed, db.errorString());
    QString error;
    const std::optional<QDateTime> last = lastRun(db, error);
    // The connection is not needed while the downloader starts; Dravenor opens its own.
    db.close();
    if (!last)
        return finish(Outcome::Failed, QStringLiteral("无法读取上次下载数据的时间：") + error);
    if (!isDue(*last, now))
        return finish(Outcome::AlreadyDownloadedToday, QStringLiteral("今天已下载过,不需要重复下载。"));

    const QString program = m_settings.downloaderPath();
    if (!QFileInfo(program).isFile())
        return finish(Outcome::DownloaderMissing,
                      QStringLiteral("找不到数据下载程序：") + QDir::toNativeSeparators(program));
    // Success means only that the process started; its exit and its result are never looked at.
    if (!m_desktop.startDetached(program, downloaderArguments()))
        return finish(Outcome::StartFailed,
                      QStringLiteral("无法启动数据下载程序：") + QDir::toNativeSeparators(program));
    return Outcome::Started;
}

std::optional<QDateTime> DownloadSchedule::lastRun(Database& db, QString& error)
{
    // An empty optional means the query failed, so the database's error text is handed up. A stamp
    // that is present is turned into a moment, which may be invalid.
    const auto stamp = BanbenRow(db).downloadStamp();
    if (!stamp) {
        error = db.errorString();
        return std::nullopt;
    }
    return stamp->moment();
}

bool DownloadSchedule::isDue(const QDateTime& lastRun, const QDateTime& now)
{
    if (!lastRun.isValid())
        return true;
    // Only the dates count. A run at 23:50 yesterday and now at 00:05 give daysTo 1, so the
    // downloader is due. A run at 00:05 today and now at 23:50 give 0.
    return lastRun.date().daysTo(now.date()) >= 1;
}

QStringList DownloadSchedule::downloaderArguments()
{
    return {QString::fromLatin1(DownloaderStartToken)};
}

DownloadSchedule::Outcome DownloadSchedule::finish(Outcome outcome, const QString& message)
{
    m_message = message;
    return outcome;
}
