#include "InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Why no file can be written at the path, in the system's words: creating it, or writing to it (a full
// disk lets a file be created empty). Leaves nothing behind.
QString writeFailureReason(const QString& path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    const bool written = probe.write("0\n") == 2 && probe.flush();
    const QString reason = probe.errorString();
    probe.remove();
    return written ? QString() : reason;
}

} // namespace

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
    QString reason = writeFailureReason(m_path);
    if (reason.isEmpty())
        reason = QStringLiteral("锁文件无法建立。");
    m_refusal =
        QStringLiteral("程序文件夹不能写入，无法启动：\n%1\n%2").arg(QDir::toNativeSeparators(m_folder), reason);
    return Outcome::NotWritable;
}
