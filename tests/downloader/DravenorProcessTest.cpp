#include "LocalHttpServer.h"
#include "RankingPages.h"
#include "ServiceAnswers.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString Dravenor = QStringLiteral(QUILLMERE_BIN_DIR "/dravenor");

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Dravenor started as Quillmere starts it, on the test's program folder, with the test's server for the
// ranking pages and the ranking service.
struct DravenorProcess {
    DravenorProcess(const TestDatabase& database, const QUrl& server, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMERE_HOME"), database.folder());
        environment.insert(QStringLiteral("QUILLMERE_RANKING_URL"), server.toString());
        environment.insert(QStringLiteral("QUILLMERE_SERVICE_URL"), server.toString());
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

    // With no ranking pages to be had, Dravenor reads the ranking service by itself.
    void fallsBackToTheServiceByItself()
    {
        TestDatabase database;
        QVERIFY(database.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('500777','旧封闭',1)")));
        const QStringList types{"gp", "zs", "hh", "qdii", "fof", "zq"};
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        server.setResponder([types](const QByteArray& target) {
            const QUrl url(QString::fromLatin1(target));
            if (url.path() != u"/data/rankhandler.aspx")
                return QByteArray();
            // Five funds a type; the index funds start with the last stock fund.
            const int type = int(types.indexOf(QUrlQuery(url).queryItemValue(QStringLiteral("ft"))));
            const int first = 100000 * (type + 1) + (type == 1 ? -99995 : 1);
            return LocalHttpServer::response(200, "OK", ServiceAnswers::answerOf(5, first),
                                             "text/plain; charset=utf-8");
        });

        DravenorProcess dravenor(database, server.url(), {QStringLiteral("jijinsheng")});

        QTRY_VERIFY_WITH_TIMEOUT(!stampOf(database).isEmpty(), 20000);
        const QueryResult byCategory = database.query(
            QStringLiteral("select leibie, fengbi, count(*) from newguizongb group by leibie, fengbi order by leibie"));
        QCOMPARE(byCategory.rows, QList<QVariantList>({{1LL, 2LL, 9LL}, {2LL, 2LL, 15LL}, {3LL, 2LL, 5LL}}));
        const QStringList record = ServiceAnswers::record(100005).split(QLatin1Char(','));
        const QueryResult shared =
            database.query(QStringLiteral("select name, leibie, unitvalue, zhourate, ernianrate, sannianrate, zongrate "
                                          "from newguizongb where code='100005'"));
        QCOMPARE(shared.rows,
                 QList<QVariantList>({{record.at(1), 1LL, record.at(4).toDouble(), record.at(7).toDouble(),
                                       record.at(12).toDouble(), record.at(13).toDouble(), record.at(15).toDouble()}}));
        QVERIFY(server.requestLines().contains("GET /r/cxo.php HTTP/1.1"));
        // The success report waits for the user.
        QCOMPARE(dravenor.process.state(), QProcess::Running);
    }

    void aSecondCopyEndsAtOnce()
    {
        TestDatabase database;
        LocalHttpServer stalled;
        DravenorProcess first(database, stalled.url(), {QStringLiteral("jijinsheng")});
        QTRY_COMPARE_WITH_TIMEOUT(stalled.requestLines().size(), 2, 20000);

        DravenorProcess second(database, stalled.url(), {QStringLiteral("jijinsheng")});
        QVERIFY(second.process.waitForFinished(10000));

        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(stalled.requestLines().size(), 2);
        QCOMPARE(first.process.state(), QProcess::Running);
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
