/*
 * Tests how resolveFolderLayout picks the writable folder and the resource folder for each way a
 * copy can be placed, and how prepareWritableFolder then creates the writable folder and gives it
 * a database. Each case builds four folders inside a temporary directory and writes a database
 * whose bytes are the folder's name into each listed folder. By reading those bytes back, it
 * checks which file ends up at Settings::databasePath(). A second test checks that a writable
 * folder that cannot be created yields a message carrying the system's reason.
 */
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders first and then writes the bytes. Returns false if making the folders,
// opening the file or writing fails, or if fewer bytes than given were written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing database compares unequal to
// every folder name.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Four folders stand for the places of one copy: QUILLMERE_HOME ("home"), the executable's folder
    // ("program"), the installed data folder ("installed", holding the template database) and the
    // per-user folder ("user"). A folder's database holds the folder's name as its bytes.
    void foldersAndDatabaseOfEachLayout_data()
    {
        QTest::addColumn<bool>("homeSet");
        QTest::addColumn<QStringList>("databasesBefore");
        QTest::addColumn<QString>("writable");
        QTest::addColumn<QString>("resources");
        QTest::addColumn<QByteArray>("databaseAfter");

        const QString home = QStringLiteral("home");
        const QString program = QStringLiteral("program");
        const QString installed = QStringLiteral("installed");
        const QString user = QStringLiteral("user");
        // With QUILLMERE_HOME set, home takes both roles even though program and installed also
        // hold databases.
        QTest::newRow("QUILLMERE_HOME set")
            << true << QStringList{home, program, installed} << home << home << QByteArray("home");
        // Without home, a database in the program folder makes the copy portable, and program
        // takes both roles.
        QTest::newRow("portable") << false << QStringList{program, installed} << program << program
                                  << QByteArray("program");
        // On a first installed run, user becomes writable and its database is copied from the
        // template, so it reads "installed".
        QTest::newRow("installed, first run")
            << false << QStringList{installed} << user << installed << QByteArray("installed");
        // A database already in the user folder is kept and not replaced by the template.
        QTest::newRow("installed, later run keeps the user's database")
            << false << QStringList{installed, user} << user << installed << QByteArray("user");
    }
    void foldersAndDatabaseOfEachLayout()
    {
        QFETCH(bool, homeSet);
        QFETCH(QStringList, databasesBefore);
        QFETCH(QString, writable);
        QFETCH(QString, resources);
        QFETCH(QByteArray, databaseAfter);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const auto folder = [&root](const QString& name) {
            // Every path, whether given or expected, comes from this lambda, so all share one
            // form: canonical root, folder name, trailing slash.
            return QDir(root.path()).canonicalPath() + '/' + name + '/';
        };
        // Only program and home are created up front. installed and user exist only where a
        // database is written into them, because writeFile creates parent folders.
        QVERIFY(QDir().mkpath(folder(QStringLiteral("program"))));
        QVERIFY(QDir().mkpath(folder(QStringLiteral("home"))));
        for (const QString& name : databasesBefore)
            QVERIFY(writeFile(folder(name) + QStringLiteral("jijindata.rdlc"), name.toLatin1()));

        const FolderLayout layout =
            resolveFolderLayout(homeSet ? folder(QStringLiteral("home")) : QString(), folder(QStringLiteral("program")),
                                folder(QStringLiteral("installed")), folder(QStringLiteral("user")));
        QCOMPARE(layout.writableFolder, folder(writable));
        QCOMPARE(layout.resourceFolder, folder(resources));

        Settings settings;
        settings.programFolder = layout.writableFolder;
        settings.resourceFolder = layout.resourceFolder;
        // An empty optional means success; otherwise it holds the message, which is printed if the
        // check fails.
        const std::optional<QString> error = prepareWritableFolder(settings);
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(readFile(settings.databasePath()), databaseAfter);
        QVERIFY(QFileInfo(settings.databasePath()).isWritable());
        // Nothing is ever written beside the template.
        QCOMPARE(QDir(folder(QStringLiteral("installed"))).entryList(QDir::Files), QStringList{"jijindata.rdlc"});
        // The template still holds its own bytes, so it was copied rather than moved or
        // overwritten.
        QCOMPARE(readFile(folder(QStringLiteral("installed")) + QStringLiteral("jijindata.rdlc")), "installed");
    }

    // A folder that cannot be made is reported with the system's reason. Tests run as root, whom
    // permissions do not stop, so the folder lies below a plain file (ENOTDIR).
    void namesWhyTheWritableFolderCannotBeMade()
    {
        QTemporaryDir root;
        QVERIFY(writeFile(root.filePath(QStringLiteral("plain")), "x"));
        Settings settings;
        settings.programFolder = root.filePath(QStringLiteral("plain/data/"));

        // The expected message is the folder in native separators, then the reason on a new line.
        QCOMPARE(prepareWritableFolder(settings),
                 std::optional<QString>(QStringLiteral("无法建立数据文件夹：%1\n路径中有一项是文件，不是文件夹")
                                            .arg(QDir::toNativeSeparators(settings.programFolder))));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
