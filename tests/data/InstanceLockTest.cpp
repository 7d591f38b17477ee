#include "InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class InstanceLockTest : public QObject
{
    Q_OBJECT

private slots:
    void aSecondLockIsAnotherCopy()
    {
        QTemporaryDir root;
        InstanceLock first(root.filePath(QStringLiteral("program.lock")));
        InstanceLock second(root.filePath(QStringLiteral("program.lock")));
        QCOMPARE(first.acquire(), InstanceLock::Outcome::Held);
        QCOMPARE(second.acquire(), InstanceLock::Outcome::AnotherCopyRuns);
        QCOMPARE(second.refusal(), AnotherCopyRuns);
    }

    // Tests run as root, whom permissions do not stop: a folder below a plain file is one that no user
    // can write. The refusal names the folder and the system's reason, not a missing lock file.
    void anUnwritableFolderNamesTheReason()
    {
        QTemporaryDir root;
        QFile plain(root.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString folder = root.filePath(QStringLiteral("plain/data"));
        InstanceLock lock(folder + QStringLiteral("/program.lock"));

        QCOMPARE(lock.acquire(), InstanceLock::Outcome::NotWritable);

        QCOMPARE(lock.refusal(), QStringLiteral("程序文件夹不能写入，无法启动：\n%1\n路径中有一项是文件，不是文件夹")
                                     .arg(QDir::toNativeSeparators(folder)));
    }
};

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "InstanceLockTest.moc"
