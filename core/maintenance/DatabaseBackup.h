#pragma once

#include "MaintenanceResult.h"
#include "Settings.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class Database;
class QTemporaryDir;

// The folder first offered by the backup and restore commands: "基金筛选数据备份" in the user's home folder.
QString defaultBackupFolder();

// Backup and restore of the live database (jijindata.rdlc in the program folder) to and from a folder the
// user names. Copies are made page by page through SQLite from open connections, so a copy is consistent
// even while Dravenor writes, and stays encrypted with the database key.
class DatabaseBackup
{
public:
    // `defaultFolder` is the text the input boxes offer; only that folder is ever created.
    explicit DatabaseBackup(Settings settings, QString defaultFolder = defaultBackupFolder())
        : m_settings(std::move(settings)), m_defaultFolder(std::move(defaultFolder))
    {}

    // The backup command once its input box has been answered (nullopt: cancelled). The folder is used as
    // typed; the default folder is created when it is missing. A copy already in the folder is replaced only
    // once the new one is complete and checked, so a failed backup keeps the older copy.
    MaintenanceResult backup(const std::optional<QString>& answer);
    // The restore command once its input box has been answered (nullopt: cancelled). The backup file must
    // open with the key, pass SQLite's integrity check, hold the fund tables and have a layout version this
    // program knows; otherwise the live database is left as it was. A checked backup replaces the live data
    // only when `confirm` answers true to the question naming its layout version and the date of its fund
    // data. An older backup is restored brought up to the current layout.
    MaintenanceResult restore(const std::optional<QString>& answer,
                              const std::function<bool(const QString& question)>& confirm);

    // The name of the backup copy inside the chosen folder; the same as the live file's.
    static QString backupFileName() { return QStringLiteral("jijindata.rdlc"); }

private:
    // Each returns false and sets m_error when it failed.
    // Opens the file with the key and checks that it is a whole fund database.
    bool openChecked(Database& db, const QString& file);
    // Copies the backup into the work folder and brings the copy, opened in `upgraded`, up to the current
    // layout.
    bool upgradeCopy(Database& backup, const QTemporaryDir& workFolder, Database& upgraded);
    // Writes a checked copy of the live database to `targetFile`.
    bool writeBackup(const QString& targetFile);
    // Replaces the live data by the checked backup's, in one transaction on the live file.
    bool replaceLiveData(Database& backup);
    // Copies every page of `source` into a new file beside `targetFile`, checks the new file and renames it
    // over `targetFile`.
    bool copyToFile(Database& source, const QString& targetFile);
    bool fail(const QString& reason);

    Settings m_settings;
    QString m_defaultFolder;
    QString m_error;
};
