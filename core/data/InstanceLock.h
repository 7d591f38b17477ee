#pragma once

#include <QLockFile>
#include <QString>

// The lock that keeps a second copy of a program (Quillmere, Dravenor) from running: a lock file in the
// writable folder, held as long as this object lives. A lock left behind by a copy that crashed is
// taken over.
class InstanceLock
{
public:
    enum class Outcome { Held, AnotherCopyRuns, NotWritable };

    explicit InstanceLock(const QString& lockFilePath);

    // Takes the lock. NotWritable when the lock file cannot be written at all (a read-only, full or
    // forbidden folder): that is no second copy, and refusal() then names the folder and gives the
    // system's reason.
    Outcome acquire();
    QString refusal() const { return m_refusal; }

private:
    QString m_folder;
    QString m_path;
    QLockFile m_lock;
    QString m_refusal;
};

inline const QString AnotherCopyRuns = QStringLiteral("上次运行还没有关闭！  ");
