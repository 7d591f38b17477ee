#include "LocalHttpServer.h"
#include "RankingPages.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

const QString Dravenor = QStringLiteral(QUILLMERE_BIN_DIR "/dravenor");

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Dravenor started as Quillmere starts it, on the test's program folder and page server.
struct DravenorProcess {
    DravenorProcess(const TestDatabase& database, const QUrl& server, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMERE_HOME"), database.folder());
        environment.insert(QStringLiteral("QUILLMERE_RANKING_URL"), server.toString());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(Dravenor, arguments);
    }
    ~DravenorProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QProcess process;
};

QString stampOf(const TestDatabase& database)
{
    return database.query(QStringLiteral("select jijinshuju from banben")).value(0, 0).toString();
}

} // namespace

class DravenorProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheTokenStartsARun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no argument") << QStringList{};
        QTest::newRow("capital letter") << QStringList{"Jijinsheng"};
        QTest::newRow("token and more text") << QStringList{"jijinsheng x"};
        QTest::newRow("token and another argument") << QStringList{"jijinsheng", "x"};
    }
    void onlyTheTokenStartsARun()
    {
        QFETCH(QStringList, arguments);
        TestDatabase database;
        LocalHttpServer server(LocalHttpServer::response(200, "OK", RankingPages::openEndPage(30)));
        const QByteArray before = fileHash(database.path());

        DravenorProcess dravenor(database, server.url(), arguments);
        QVERIFY(dravenor.process.waitForFinished(10000));

        QCOMPARE(dravenor.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(dravenor.process.exitCode(), 0);
        QVERIFY(server.requestLines().isEmpty());
        QCOMPARE(fileHash(database.path()), before);
    }

    void refillsTheSummaryWhenStartedWithTheToken()
    {
        TestDatabase database;
        QVERIFY(database.exec(QStringLiteral("insert into newguizongb(code,name) values('999999','旧数据')")));
        LocalHttpServer server;
        server.setResponseFor("/r/cxo.php", LocalHttpServer::response(200, "OK", RankingPages::openEndPage(40, 4)));
        server.setResponseFor("/r/cxc.php", LocalHttpServer::response(200, "OK", RankingPages::closedEndPage(5)));

        DravenorProcess dravenor(database, server.url(), {QStringLiteral("jijinsheng")});

        // The run commits before it reports; the report then waits for the user.
        QTRY_VERIFY_WITH_TIMEOUT(!stampOf(database).isEmpty(), 20000);
        const QueryResult summary =
            database.query(QStringLiteral("select fengbi, count(*) from newguizongb group by fengbi order by fengbi"));
        QCOMPARE(summary.rows, QList<QVariantList>({{1LL, 5LL}, {2LL, 40LL}}));
        QCOMPARE(
            database.query(QStringLiteral("select count(distinct leibie) from newguizongb where fengbi=2")).value(0, 0),
            QVariant(4LL));
        QCOMPARE(dravenor.process.state(), QProcess::Running);
    }

    // Killed while it writes the summary, Dravenor leaves the previous summary whole: the next
    // connection rolls the unfinished transaction back.
    void killedWhileWritingLeavesThePreviousSummary()
    {
        TestDatabase database;
        QVERIFY(database.exec(QStringLiteral("insert into newguizongb(code,name) values('999999','旧数据')")));
        LocalHttpServer server;
        server.setResponseFor("/r/cxo.php", LocalHttpServer::response(200, "OK", RankingPages::openEndPage(20000, 60)));
        server.setResponseFor("/r/cxc.php", LocalHttpServer::response(200, "OK", RankingPages::closedEndPage(5)));

        DravenorProcess dravenor(database, server.url(), {QStringLiteral("jijinsheng")});
        // The journal exists only while the write transaction is open.
        const QString journal = database.path() + QStringLiteral("-journal");
        QDeadlineTimer deadline(30000);
        while (!QFile::exists(journal) && !deadline.hasExpired())
            QCoreApplication::processEvents();
        QVERIFY(QFile::exists(journal));
        dravenor.process.kill();
        QVERIFY(dravenor.process.waitForFinished(10000));

        const QueryResult summary = database.query(QStringLiteral("select code from newguizongb"));
        QCOMPARE(summary.rows, QList<QVariantList>({{QStringLiteral("999999")}}));
        QVERIFY(stampOf(database).isEmpty());
        QCOMPARE(database.query(QStringLiteral("pragma integrity_check")).value(0, 0), QVariant(QStringLiteral("ok")));
    }
};

QTEST_GUILESS_MAIN(DravenorProcessTest)
#include "DravenorProcessTest.moc"
