#include "FolderAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class FolderAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void namesTheCommonReasonsInChinese_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("EACCES") << int(std::errc::permission_denied) << "权限不够";
        QTest::newRow("EPERM") << int(std::errc::operation_not_permitted) << "权限不够";
        QTest::newRow("EROFS") << int(std::errc::read_only_file_system) << "只读文件系统";
        QTest::newRow("ENOSPC") << int(std::errc::no_space_on_device) << "磁盘空间不足";
        QTest::newRow("ENOENT") << int(std::errc::no_such_file_or_directory) << "此文件或目录不存在";
        QTest::newRow("ENOTDIR") << int(std::errc::not_a_directory) << "路径中有一项是文件，不是文件夹";
    }
    void namesTheCommonReasonsInChinese()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(fileSystemErrorText(std::make_error_code(std::errc(error))), text);
    }

    void makesAMissingFolder()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("a/b"));
        QCOMPARE(writableFolderFailure(folder), std::nullopt);
        QVERIFY(QFileInfo(folder).isDir());
        // The probe leaves nothing behind.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Tests run as root, whom permissions do not stop; a folder below a plain file fails for every
    // user, with the system's own reason (ENOTDIR) rather than a missing file.
    void givesTheSystemsReason()
    {
        QTemporaryDir root;
        QFile plain(root.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        QCOMPARE(writableFolderFailure(root.filePath(QStringLiteral("plain/data"))),
                 std::optional<QString>(QStringLiteral("路径中有一项是文件，不是文件夹")));
    }
};

QTEST_GUILESS_MAIN(FolderAccessTest)
#include "FolderAccessTest.moc"
