#pragma once

#include "AppContext.h"
#include "DatabaseBackup.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The three commands of the main window's "数据管理" menu: start the downloader, back up the database,
// restore it. Each asks through the prompt, does its work and ends with a notice; none keeps state.
class MaintenanceCommands
{
public:
    using Clock = std::function<QDateTime()>;

    // `backupFolder` is the folder the input boxes offer; `clock` gives the current local time.
    explicit MaintenanceCommands(
        AppContext& context, QString backupFolder = defaultBackupFolder(),
        Clock clock = [] { return QDateTime::currentDateTime(); });

    // "更新基金汇总数据": starts Dravenor unless it already ran today.
    void updateData();
    // "备份数据库"
    void backup();
    // "还原数据库": asks for the folder, then whether to replace the live data by the checked backup's;
    // after a restore an open "持仓收益" shows the restored ledger.
    void restore();

private:
    AppContext& m_context;
    QString m_backupFolder;
    Clock m_clock;
};
