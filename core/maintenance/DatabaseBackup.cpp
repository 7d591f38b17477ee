#include "DatabaseBackup.h"

#include "BanbenRow.h"
#include "Database.h"
#include "SchemaMigration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

#include <sqlcipher/sqlite3.h>

namespace {

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Copies every page of `from` into `to` while holding one read lock on `from`, so the copy is one
// consistent state of the source. The pages pass through both connections' keys. Returns an empty text
// on success, otherwise the reason.
QString copyPages(Database& from, Database& to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(to.handle()));
    const int stepped = sqlite3_backup_step(backup, -1);
    // Ends the write transaction on `to`: committed after SQLITE_DONE, rolled back otherwise.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped == SQLITE_DONE && finished == SQLITE_OK)
        return {};
    // A lasting error is reported by finish on `to`; a lock that did not come free is not.
    return finished != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(to.handle()))
                                 : QString::fromUtf8(sqlite3_errstr(stepped));
}

bool isSameFolder(const QString& one, const QString& other)
{
    const QString canonical = QFileInfo(one).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

void removeDatabaseFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Whether to replace the live data by the backup's: nothing of the live data survives, so the user sees
// which data comes back.
QString restoreQuestion(Database& backup, int version)
{
    const std::optional<DownloadStamp> stamp = BanbenRow(backup).downloadStamp();
    const QString dataDate = !stamp                  ? QStringLiteral("读不出（%1）").arg(backup.errorString())
                             : stamp->text.isEmpty() ? QStringLiteral("没有记录")
                                                     : stamp->text;
    const QString upgrade = version < CurrentLayoutVersion
                                ? QStringLiteral("（较旧，还原时升级到版本 %1）").arg(CurrentLayoutVersion)
                                : QString();
    return QStringLiteral("还原会用备份的数据替换现在的全部数据，现在的数据不能再找回。\n"
                          "备份的数据版本：%1%2\n备份的基金数据日期：%3\n要还原吗？")
        .arg(version)
        .arg(upgrade, dataDate);
}

} // namespace

QString defaultBackupFolder()
{
    return QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/基金筛选数据备份/"));
}

MaintenanceResult DatabaseBackup::backup(const std::optional<QString>& answer)
{
    if (!answer || answer->isEmpty())
        return {false, QStringLiteral("已取消备份数据库!")};
    const QString folder = *answer;
    // Only the folder the box offers is made; a typed folder must exist, so a typing slip never leaves
    // stray folders behind.
    if (folder == m_defaultFolder && !QFileInfo::exists(folder))
        QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir())
        return {false, QStringLiteral("请先建立备份文件夹:") + folder};
    // The copy would take the live file's own name and place.
    if (isSameFolder(folder, m_settings.programFolder))
        return {false, QStringLiteral("备份数据库失败：备份文件夹不能是程序所在的文件夹")};
    if (!writeBackup(QDir(folder).filePath(backupFileName())))
        return {false, QStringLiteral("备份数据库失败：") + m_error};
    return {true, QStringLiteral("数据备份成功！")};
}

MaintenanceResult DatabaseBackup::restore(const std::optional<QString>& answer,
                                          const std::function<bool(const QString& question)>& confirm)
{
    if (!answer || answer->isEmpty())
        return {false, QStringLiteral("已取消还原数据库!")};
    const QString folder = *answer;
    if (!QFileInfo(folder).isDir())
        return {false, QStringLiteral("没有找到备份文件夹:") + folder};
    const QString file = QDir(folder).filePath(backupFileName());
    if (!QFileInfo(file).isFile())
        return {false, QStringLiteral("没有找到备份文件！")};
    if (isSameFolder(folder, m_settings.programFolder))
        return {false, QStringLiteral("还原数据库失败：备份文件就是正在使用的数据库")};
    Database backup;
    if (!openChecked(backup, file))
        return {false, QStringLiteral("备份文件不是可用的基金数据库，没有还原：") + m_error};
    const int version = SchemaMigration(backup).version();
    if (version < 0)
        return {false,
                QStringLiteral("备份文件不是可用的基金数据库，没有还原：读不出数据版本：") + backup.errorString()};
    // Put in place, a file of a newer program would stop both programs at their next start, and with them
    // the way back through this command.
    if (version > CurrentLayoutVersion)
        return {false, QStringLiteral("备份文件是较新版本的程序写的（数据版本 %1），本程序只认识到版本 %2，没有还原。"
                                      "请安装新版本的程序后再还原。")
                           .arg(version)
                           .arg(CurrentLayoutVersion)};
    if (!confirm(restoreQuestion(backup, version)))
        return {false, QStringLiteral("已取消还原数据库!")};
    // An older backup is brought up to date on a working copy: the user's backup stays as it was, and the
    // live data is replaced only by a file that is whole at the current layout.
    std::optional<QTemporaryDir> workFolder;
    Database upgraded;
    if (version < CurrentLayoutVersion && !upgradeCopy(backup, workFolder.emplace(), upgraded))
        return {false, QStringLiteral("还原数据库失败：") + m_error};
    if (!replaceLiveData(upgraded.isOpen() ? upgraded : backup))
        return {false, QStringLiteral("还原数据库失败：") + m_error};
    return {true, QStringLiteral("数据还原成功！")};
}

bool DatabaseBackup::openChecked(Database& db, const QString& file)
{
    if (!db.open(file, m_settings.databaseKey))
        return fail(db.errorString());
    const auto integrity = db.query(QStringLiteral("PRAGMA integrity_check"));
    // A page that fails its authentication stops the check with an error instead of a verdict.
    if (!integrity)
        return fail(QStringLiteral("%1 无法读取：%2").arg(nativePath(file), db.errorString()));
    const QString verdict = integrity->value(0, 0).toString();
    if (integrity->rowCount() != 1 || verdict != QLatin1String("ok"))
        return fail(QStringLiteral("%1 没有通过完整性检查：%2").arg(nativePath(file), verdict));
    return true;
}

bool DatabaseBackup::upgradeCopy(Database& backup, const QTemporaryDir& workFolder, Database& upgraded)
{
    if (!workFolder.isValid())
        return fail(QStringLiteral("不能建立临时文件夹：") + workFolder.errorString());
    const QString copy = workFolder.filePath(backupFileName());
    if (!copyToFile(backup, copy))
        return false;
    if (!upgraded.open(copy, m_settings.databaseKey))
        return fail(upgraded.errorString());
    SchemaMigration migration(upgraded);
    if (!migration.run())
        return fail(migration.errorString());
    return true;
}

bool DatabaseBackup::writeBackup(const QString& targetFile)
{
    Database live;
    if (!live.open(m_settings.databasePath(), m_settings.databaseKey))
        return fail(live.errorString());
    return copyToFile(live, targetFile);
}

bool DatabaseBackup::replaceLiveData(Database& backup)
{
    Database live;
    if (!live.open(m_settings.databasePath(), m_settings.databaseKey)) {
        // A live file that is gone, damaged at its first page or written with another key takes no pages, yet
        // it is just what a restore is for: it is replaced as a whole file, by a checked copy renamed over it.
        // A file that another program keeps locked is left alone: swapping it under that program's open
        // transaction could let its journal be played back onto the restored data.
        if (QFileInfo::exists(m_settings.databasePath()) && !live.openFailedOnContent())
            return fail(live.errorString());
        return copyToFile(backup, m_settings.databasePath());
    }
    // Writing the pages through a connection on the live file keeps it one consistent database for every
    // other connection, Dravenor's included: they wait for the lock and then read the restored data.
    const QString reason = copyPages(backup, live);
    if (!reason.isEmpty())
        return fail(reason);
    return true;
}

bool DatabaseBackup::copyToFile(Database& source, const QString& targetFile)
{
    // The copy is built beside the target and renamed over it only once complete and checked, so an older
    // file stays whole whatever happens before.
    const QString partial = targetFile + QStringLiteral(".tmp");
    removeDatabaseFile(partial);
    if (QFileInfo::exists(partial))
        return fail(QStringLiteral("无法删除上次留下的 %1").arg(nativePath(partial)));
    {
        Database copy;
        if (!copy.create(partial, m_settings.databaseKey))
            return fail(copy.errorString());
        const QString reason = copyPages(source, copy);
        if (!reason.isEmpty()) {
            copy.close();
            removeDatabaseFile(partial);
            return fail(reason);
        }
    }
    {
        Database written;
        if (!openChecked(written, partial)) {
            written.close();
            removeDatabaseFile(partial);
            return false;
        }
    }
    // std::filesystem::rename replaces an existing target in one step, which QFile::rename does not.
    std::error_code error;
    std::filesystem::rename(QFile(partial).filesystemFileName(), QFile(targetFile).filesystemFileName(), error);
    if (error) {
        removeDatabaseFile(partial);
        return fail(
            QStringLiteral("无法写入 %1：%2").arg(nativePath(targetFile), QString::fromLocal8Bit(error.message())));
    }
    return true;
}

bool DatabaseBackup::fail(const QString& reason)
{
    m_error = reason;
    return false;
}
