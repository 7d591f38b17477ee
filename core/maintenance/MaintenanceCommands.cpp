/*
 * Connects the three maintenance commands to the prompt. Each builds a short-lived
 * DownloadSchedule or DatabaseBackup from the shared settings, asks the user where needed, and
 * reports through a notice.
 */
#include "MaintenanceCommands.h"

#include "DownloadSchedule.h"
#include "FormNames.h"

#include <utility>

MaintenanceCommands::MaintenanceCommands(AppContext& context, QString backupFolder, Clock clock)
    : m_context(context), m_backupFolder(std::move(backupFolder)), m_clock(std::move(clock))
{}

void MaintenanceCommands::updateData()
{
    DownloadSchedule schedule(m_context.settings, m_context.desktop);
    // The injected clock decides which day it is. Started gets no notice because its message is
    // empty.
    if (schedule.launch(m_clock()) != DownloadSchedule::Outcome::Started)
        m_context.prompt.notice(schedule.message());
}

void MaintenanceCommands::backup()
{
    const auto answer =
        m_context.prompt.input(QStringLiteral("将备份到下列文件夹："), QStringLiteral("备份数据库"), m_backupFolder);
    // The backup result is shown whether it succeeded or not; nothing else on screen depends on
    // it.
    m_context.prompt.notice(DatabaseBackup(m_context.settings, m_backupFolder).backup(answer).message);
}

void MaintenanceCommands::restore()
{
    const auto answer = m_context.prompt.input(QStringLiteral("将从下列文件夹还原数据库："),
                                               QStringLiteral("还原数据库"), m_backupFolder);
    const MaintenanceResult result =
        DatabaseBackup(m_context.settings, m_backupFolder).restore(answer, [this](const QString& question) {
            return m_context.prompt.question(question);
        });
    m_context.prompt.notice(result.message);
    // An open holdings view shows the ledger it read; the restored one may differ in every record.
    if (result.done)
        m_context.host.reloadForm(FormName::Holdings, NoFund);
}
