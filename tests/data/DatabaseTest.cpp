#include "Database.h"
#include "DatabaseKey.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A database encrypted with the program's key that holds another program's tables (one of ours among
// them).
QByteArray foreignDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.rdlc"));
    {
        Database db;
        if (!db.create(path, defaultDatabaseKey()) || !db.exec(QStringLiteral("create table banben(x)")) ||
            !db.exec(QStringLiteral("create table ledger(x)")))
            return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void linkedLibraryIsSqlCipher() { QVERIFY(!Database::cipherVersion().isEmpty()); }

    void shippedFileIsEncrypted()
    {
        QFile shipped(QStringLiteral(QUILLMERE_SEED_DATABASE));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QVERIFY(!shipped.read(16).startsWith("SQLite format 3"));
        QVERIFY(QFile::exists(QStringLiteral(QUILLMERE_BIN_DIR "/jijindata.rdlc")));
    }

    void shippedFileHoldsSeedRows()
    {
        TestDatabase fixture;
        QVERIFY(fixture.isValid());
        const QueryResult banben = fixture.query(QStringLiteral("select help, gaikuangurl from banben"));
        QCOMPARE(banben.rowCount(), 1);
        QCOMPARE(banben.value(0, QStringLiteral("help")).toInt(), 0);
        QVERIFY(banben.value(0, QStringLiteral("gaikuangurl")).toString().contains(QStringLiteral("{$jjdm$}")));
        const QueryResult formula =
            fixture.query(QStringLiteral("select jiyi from quanzhongcan where code=?"), {QStringLiteral("默认股票型")});
        QCOMPARE(formula.value(0, 0).toString(), QStringLiteral("默认股票型"));
        QVERIFY(fixture.query(QStringLiteral("select neirong from help")).rowCount() >= 3);
        QVERIFY(!fixture.query(QStringLiteral("select * from shaijijinurl")).isEmpty());
        QVERIFY(!fixture.query(QStringLiteral("select * from jijinleibie")).isEmpty());
    }

    void boundTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("single quote") << QStringLiteral("O'Neil's 基金");
        QTest::newRow("sql in text") << QStringLiteral("x'); drop table guanzhub; --");
        QTest::newRow("double quote") << QStringLiteral("\"引号\"");
        QTest::newRow("empty") << QString(QLatin1String(""));
    }
    void boundTextRoundTrips()
    {
        QFETCH(QString, text);
        TestDatabase fixture;
        QVERIFY(fixture.exec(QStringLiteral("insert into guanzhub (code, name) values (?, ?)"), {text, text}));
        const QueryResult found = fixture.query(QStringLiteral("select name from guanzhub where code=?"), {text});
        QCOMPARE(found.rowCount(), 1);
        QCOMPARE(found.value(0, 0).toString(), text);
        QCOMPARE(fixture.query(QStringLiteral("select count(*) from sqlite_master where name='guanzhub'")).value(0, 0),
                 QVariant(qlonglong(1)));
    }

    void valuesKeepTheirStorageClass()
    {
        TestDatabase fixture;
        QVERIFY(fixture.exec(
            QStringLiteral("insert into newguizongb (code, unitvalue, leibie, name) values (?, ?, ?, NULL)"),
            {QStringLiteral("000001"), 1.5, 2}));
        const QueryResult row = fixture.query(QStringLiteral(
            "select code as 基金代码, unitvalue as 单位净值, leibie, name, 5 as whole from newguizongb"));
        QCOMPARE(row.columns, (QStringList{QStringLiteral("基金代码"), QStringLiteral("单位净值"),
                                           QStringLiteral("leibie"), QStringLiteral("name"), QStringLiteral("whole")}));
        QCOMPARE(row.value(0, 0).typeId(), QMetaType::QString);
        QCOMPARE(row.value(0, 1).typeId(), QMetaType::Double);
        QCOMPARE(row.value(0, 2).typeId(), QMetaType::LongLong);
        QVERIFY(row.value(0, 3).isNull());
        QCOMPARE(row.value(0, 4).typeId(), QMetaType::LongLong);
    }

    void badFilesAreRefusedAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::newRow("wrong key") << QByteArray() << QStringLiteral("another-key");
        QTest::newRow("not a database") << QByteArray("just some text, no database here\n").repeated(200)
                                        << defaultDatabaseKey();
        QTest::newRow("plain sqlite header")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0') << defaultDatabaseKey();
        QTest::newRow("empty file") << QByteArray("") << defaultDatabaseKey();
        QTest::newRow("another program's database") << foreignDatabase() << defaultDatabaseKey();
    }
    void badFilesAreRefusedAndKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        TestDatabase fixture;
        if (!content.isNull()) {
            QFile file(fixture.path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        QFile before(fixture.path());
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        Database db;
        QVERIFY(!db.open(fixture.path(), key));
        QVERIFY(!db.isOpen());
        QVERIFY2(db.errorString().contains(fixture.path()), qPrintable(db.errorString()));
        QVERIFY2(db.errorString().contains(QStringLiteral("文件不是本程序的数据库")), qPrintable(db.errorString()));
        QVERIFY(db.openFailedOnContent());

        QFile after(fixture.path());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    // A write that meets another connection's lock past the busy timeout says so in Chinese, for a
    // single statement, a prepared one and a script alike.
    void lockPastTheTimeoutIsToldInChinese_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("statement") << 0;
        QTest::newRow("prepared statement") << 1;
        QTest::newRow("script") << 2;
    }
    void lockPastTheTimeoutIsToldInChinese()
    {
        QFETCH(int, way);
        TestDatabase fixture;
        Database holder = fixture.open();
        QVERIFY(holder.transaction());
        QVERIFY(holder.exec(QStringLiteral("insert into guanzhub(code) values('000001')")));
        Database writer = fixture.open();
        QVERIFY(writer.exec(QStringLiteral("PRAGMA busy_timeout=50")));
        const QString insert = QStringLiteral("insert into guanzhub(code) values('000002')");

        QString error;
        if (way == 0) {
            QVERIFY(!writer.exec(insert));
            error = writer.errorString();
        } else if (way == 1) {
            std::optional<PreparedStatement> statement = writer.prepare(insert);
            QVERIFY(statement);
            QVERIFY(!statement->run({}));
            error = statement->errorString();
        } else {
            QVERIFY(!writer.execScript(insert + QLatin1Char(';')));
            error = writer.errorString();
        }
        QCOMPARE(error, QStringLiteral("数据正在更新，请稍后再试。"));
    }

    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("jijindata.rdlc"));
        Database db;
        QVERIFY(!db.open(path, defaultDatabaseKey()));
        QVERIFY(db.errorString().contains(path));
        QVERIFY(!QFile::exists(path));
    }

    void failedStatementReportsError()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        QVERIFY(!db.query(QStringLiteral("select nosuchcolumn from banben")).has_value());
        QVERIFY(db.errorString().contains(QStringLiteral("nosuchcolumn")));
        QVERIFY(!db.exec(QStringLiteral("select ?"), {}));
    }

    // Only the first statement of a text is compiled: a second one is refused, not dropped, and the first
    // does not run either.
    void aSecondStatementIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("trailing"); // empty: the statement runs
        const QString insert = QStringLiteral("insert into guanzhub (code, name) values ('000001', '甲')");
        QTest::newRow("one statement") << insert << QString();
        QTest::newRow("final semicolon") << insert + QStringLiteral(";") << QString();
        QTest::newRow("blanks and semicolons") << insert + QStringLiteral(" ;\n ;  ") << QString();
        QTest::newRow("comment after") << insert + QStringLiteral("; -- 甲") << QString();
        QTest::newRow("second statement")
            << insert + QStringLiteral("; delete from banben") << QStringLiteral("delete from banben");
        QTest::newRow("second statement after an empty one")
            << insert + QStringLiteral(";; delete from banben ;") << QStringLiteral("delete from banben ;");
        QTest::newRow("text that is no statement") << insert + QStringLiteral("; 甲乙") << QStringLiteral("甲乙");
        QTest::newRow("empty statement first") << QStringLiteral("; ") + insert << QString();
    }
    void aSecondStatementIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, trailing);
        TestDatabase fixture;
        Database db = fixture.open();
        QVERIFY(db.exec(QStringLiteral("delete from guanzhub")));
        const bool ran = db.exec(sql);
        QCOMPARE(ran, trailing.isEmpty());
        if (!ran)
            QCOMPARE(db.errorString(), QStringLiteral("一次只能执行一条语句，后面还有：%1").arg(trailing));
        QCOMPARE(fixture.query(QStringLiteral("select count(*) from guanzhub")).value(0, 0).toInt(), ran ? 1 : 0);
        QCOMPARE(fixture.query(QStringLiteral("select count(*) from banben")).value(0, 0).toInt(), 1);
        // A statement prepared for repeated runs is held to the same rule.
        QCOMPARE(db.prepare(sql).has_value(), ran);
    }

    void unscramblerSwapsPairs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("stored text") << QStringLiteral("h7bkq3nu0zexpa");
        QTest::newRow("every digit and letter") << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
        QTest::newRow("outside the table") << QStringLiteral("-_.!中");
    }
    void unscramblerSwapsPairs()
    {
        QFETCH(QString, input);
        const QString once = unscrambleKey(input);
        QCOMPARE(once.size(), input.size());
        QCOMPARE(unscrambleKey(once), input.toLower());
    }

    void unscramblerIsAPairingOfAllThirtySixCharacters()
    {
        const QString all = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
        const QString mapped = unscrambleKey(all);
        QCOMPARE(QSet<QChar>(mapped.begin(), mapped.end()).size(), 36);
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY(mapped[i] != all[i]);
            QVERIFY(all.contains(mapped[i]));
        }
        QCOMPARE(unscrambleKey(QStringLiteral("ABC")), unscrambleKey(QStringLiteral("abc")));
        QCOMPARE(unscrambleKey(QStringLiteral("-中")), QStringLiteral("-中"));
        QCOMPARE(defaultDatabaseKey().size(), 14);
    }
};

QTEST_GUILESS_MAIN(DatabaseTest)
#include "DatabaseTest.moc"
