#include "ProgramDatabase.h"
#include "OlderLayouts.h"
#include "SchemaMigration.h"
#include "TestDatabase.h"

#include <QFile>
#include <QTest>

class ProgramDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void opensUpToDateOrSaysWhy_data()
    {
        // Statements run on the copy of the shipped database before it is opened.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("removed");
        // The key the program is given; empty for the one the file was written with.
        QTest::addColumn<QString>("key");
        // The message with %1 for the file's path; empty when the database opens.
        QTest::addColumn<QString>("error");
        QTest::newRow("current layout") << QString() << false << QString() << QString();
        QTest::newRow("older layout brought up to date") << FirstLayout << false << QString() << QString();
        QTest::newRow("missing file") << QString() << true << QString() << QStringLiteral("找不到数据库文件：%1");
        QTest::newRow("another key") << QString() << false << QStringLiteral("another key")
                                     << QStringLiteral(
                                            "无法打开数据库文件 %1：文件不是本程序的数据库，或数据库密钥不符");
        QTest::newRow("newer layout") << QStringLiteral("PRAGMA user_version = %1").arg(CurrentLayoutVersion + 1)
                                      << false << QString()
                                      << QStringLiteral("数据库文件 %1 是较新版本的程序写的（数据版本 ") +
                                             QString::number(CurrentLayoutVersion + 1) +
                                             QStringLiteral("），本程序只认识到版本 ") +
                                             QString::number(CurrentLayoutVersion) +
                                             QStringLiteral("。请安装新版本的程序，或者恢复一个旧的备份。");
    }
    void opensUpToDateOrSaysWhy()
    {
        QFETCH(QString, change);
        QFETCH(bool, removed);
        QFETCH(QString, key);
        QFETCH(QString, error);
        TestDatabase database;
        QVERIFY(database.isValid());
        if (!change.isEmpty())
            QVERIFY(database.execScript(change));
        if (removed)
            QVERIFY(QFile::remove(database.path()));
        Settings settings = database.settings();
        if (!key.isEmpty())
            settings.databaseKey = key;

        Database db;
        QString said = QStringLiteral("untouched");
        const bool opened = openProgramDatabase(db, settings, &said);
        if (error.isEmpty()) {
            QVERIFY2(opened, qPrintable(said));
            QCOMPARE(said, QStringLiteral("untouched"));
            QVERIFY(db.isOpen());
            QCOMPARE(SchemaMigration(db).version(), CurrentLayoutVersion);
        } else {
            QVERIFY(!opened);
            QCOMPARE(said, error.arg(database.path()));
            // A file the program cannot use is not worked on half-opened.
            QVERIFY(!db.isOpen());
        }
    }
};

QTEST_MAIN(ProgramDatabaseTest)
#include "ProgramDatabaseTest.moc"
