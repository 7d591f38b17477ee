#include "InstanceLock.h"

#include "FolderAccess.h"

#include <QDir>
#include <QFileInfo>

InstanceLock::InstanceLock(const QString& lockFilePath)
    : m_folder(QFileInfo(lockFilePath).absolutePath()), m_path(lockFilePath), m_lock(lockFilePath)
{
    // Without an age limit a lock counts as stale only when the copy that wrote it no longer runs.
    m_lock.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::acquire()
{
    m_refusal.clear();
    if (m_lock.tryLock(0))
        return Outcome::Held;
    if (m_lock.error() == QLockFile::LockFailedError) {
        m_refusal = AnotherCopyRuns;
        return Outcome::AnotherCopyRuns;
    }
    const QString reason = writableFolderFailure(m_folder).value_or(QStringLiteral("锁文件无法建立。"));
    m_refusal =
        QStringLiteral("程序文件夹不能写入，无法启动：\n%1\n%2").arg(QDir::toNativeSeparators(m_folder), reason);
    return Outcome::NotWritable;
}
