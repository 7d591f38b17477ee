#include "VersionCheck.h"
#include "LocalHttpServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(VersionCheck::Outcome)

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray PreviousCopy = "[Quillmere]\nbanben=8.7\ndownurl=http://old.example/\n";

} // namespace

class VersionCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void ownVersionFromCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("version");
        QTest::newRow("program caption") << QStringLiteral("Quillmere(v8.7)") << 8.7;
        QTest::newRow("full-width brackets") << QStringLiteral("Quillmere（v8.7）") << 8.7;
        QTest::newRow("mixed brackets") << QStringLiteral("Quillmere（v8.7)") << 8.7;
        QTest::newRow("whole number") << QStringLiteral("Quillmere(v9)") << 9.0;
        QTest::newRow("trailing zero reads as decimal") << QStringLiteral("Quillmere(v8.10)") << 8.1;
        QTest::newRow("text after the bracket") << QStringLiteral("Quillmere(v8.7) 测试版") << 8.7;
        QTest::newRow("no version") << QStringLiteral("Quillmere") << 0.0;
        QTest::newRow("garbage in brackets") << QStringLiteral("Quillmere(vbeta)") << 0.0;
    }
    void ownVersionFromCaption()
    {
        QFETCH(QString, caption);
        QFETCH(double, version);
        QCOMPARE(versionInCaption(caption), version);
    }

    void versionFileIsRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("version");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << QByteArray("[Quillmere]\r\nbanben=9\r\ndownurl=http://down.example/q.zip\r\n") << 9.0
                               << QStringLiteral("http://down.example/q.zip");
        QTest::newRow("8.10 reads 8.1") << QByteArray("[Quillmere]\nbanben=8.10\n") << 8.1 << QString();
        QTest::newRow("blanks, case and quotes")
            << QByteArray("\xEF\xBB\xBF [quillmere] \n  BanBen = 8.8 \nDOWNURL=\"https://d.example/a,b?x=1%20\"\n")
            << 8.8 << QStringLiteral("https://d.example/a,b?x=1%20");
        QTest::newRow("trailing text after the number")
            << QByteArray("[Quillmere]\nbanben=9.1beta\n") << 9.1 << QString();
        QTest::newRow("garbage reads 0") << QByteArray("[Quillmere]\nbanben=new\n") << 0.0 << QString();
        QTest::newRow("other section only")
            << QByteArray("[Other]\nbanben=9\ndownurl=http://x.example/\n") << 0.0 << QString();
        QTest::newRow("first section wins")
            << QByteArray("[Quillmere]\nbanben=9\n[Other]\nbanben=10\n") << 9.0 << QString();
        QTest::newRow("error page") << QByteArray("<html><body><h1>404 Not Found</h1></body></html>") << 0.0
                                    << QString();
        QTest::newRow("empty") << QByteArray() << 0.0 << QString();
        QTest::newRow("local code page") << QByteArray(
                                                "[Quillmere]\nbanben=9\ndownurl=http://d.example/\xCF\xC2\xD4\xD8\n")
                                         << 9.0 << QStringLiteral("http://d.example/下载");
    }
    void versionFileIsRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, version);
        QFETCH(QString, address);
        const PublishedVersion published = parseVersionFile(text);
        QCOMPARE(published.version, version);
        QCOMPARE(published.downloadAddress, address);
    }

    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << QStringLiteral("http://down.example/q.zip") << true;
        QTest::newRow("https with blanks") << QStringLiteral("  https://down.example/  ") << true;
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://down.example/") << true;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("program") << QStringLiteral("C:\\Windows\\system32\\calc.exe") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("no host") << QStringLiteral("http://") << false;
        QTest::newRow("relative") << QStringLiteral("download/q.zip") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void onlyWebAddressesAreOpened()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QCOMPARE(downloadPageUrl(address).has_value(), opened);
    }

    // The check against a server: what it answers, the outcome, and whether the local copy is replaced.
    void checkAgainstServer_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<double>("ownVersion");
        QTest::addColumn<VersionCheck::Outcome>("outcome");
        QTest::addColumn<bool>("copyReplaced");
        const QByteArray newer = "[Quillmere]\r\nbanben=9\r\ndownurl=http://down.example/quillmere.zip\r\n";
        QTest::newRow("newer") << LocalHttpServer::response(200, "OK", newer) << 8.7
                               << VersionCheck::Outcome::NewerVersion << true;
        QTest::newRow("same") << LocalHttpServer::response(200, "OK", "[Quillmere]\nbanben=8.7\n") << 8.7
                              << VersionCheck::Outcome::UpToDate << true;
        QTest::newRow("8.10 is older than 8.7") << LocalHttpServer::response(200, "OK", "[Quillmere]\nbanben=8.10\n")
                                                << 8.7 << VersionCheck::Outcome::UpToDate << true;
        QTest::newRow("not a version file") << LocalHttpServer::response(200, "OK", "<html>welcome</html>", "text/html")
                                            << 8.7 << VersionCheck::Outcome::UpToDate << true;
        QTest::newRow("error page") << LocalHttpServer::response(404, "Not Found", "<html>404</html>", "text/html")
                                    << 8.7 << VersionCheck::Outcome::Failed << false;
        QTest::newRow("server error") << LocalHttpServer::response(500, "Internal Server Error",
                                                                   "[Quillmere]\nbanben=9\n")
                                      << 8.7 << VersionCheck::Outcome::Failed << false;
        QTest::newRow("oversized") << LocalHttpServer::response(200, "OK",
                                                                "[Quillmere]\nbanben=9\n" + QByteArray(70 * 1024, ';'))
                                   << 8.7 << VersionCheck::Outcome::Failed << false;
    }
    void checkAgainstServer()
    {
        QFETCH(QByteArray, response);
        QFETCH(double, ownVersion);
        QFETCH(VersionCheck::Outcome, outcome);
        QFETCH(bool, copyReplaced);
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("banben.ini"));
        QVERIFY(writeFile(copy, PreviousCopy));
        LocalHttpServer server(response);
        QVERIFY(server.isListening());

        VersionCheck check(server.url(), copy);
        QSignalSpy finished(&check, &VersionCheck::finished);
        QSignalSpy newer(&check, &VersionCheck::newerVersionFound);
        check.start(ownVersion);
        QVERIFY(check.isRunning());
        QVERIFY(finished.wait(10000));

        QCOMPARE(server.requestLines(), QList<QByteArray>{"GET /Quillmere/banbenupdate.txt HTTP/1.1"});
        QCOMPARE(check.outcome(), outcome);
        QCOMPARE(newer.size(), outcome == VersionCheck::Outcome::NewerVersion ? 1 : 0);
        if (!newer.isEmpty())
            QCOMPARE(newer.first().first().toString(), QStringLiteral("http://down.example/quillmere.zip"));
        QCOMPARE(check.errorString().isEmpty(), outcome != VersionCheck::Outcome::Failed);
        const QByteArray body = response.mid(response.indexOf("\r\n\r\n") + 4);
        QCOMPARE(readFile(copy), copyReplaced ? body + '\n' : PreviousCopy);
    }

    void refusedConnectionLeavesTheCopy()
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("banben.ini"));
        QVERIFY(writeFile(copy, PreviousCopy));
        QUrl refused;
        {
            LocalHttpServer closed;
            refused = closed.url();
        }
        VersionCheck check(refused, copy);
        QSignalSpy finished(&check, &VersionCheck::finished);
        QSignalSpy newer(&check, &VersionCheck::newerVersionFound);
        check.start(8.7);
        QVERIFY(finished.wait(10000));
        QCOMPARE(check.outcome(), VersionCheck::Outcome::Failed);
        QCOMPARE(check.errorString(), QStringLiteral("服务器 127.0.0.1:%1 拒绝连接。").arg(refused.port()));
        QVERIFY(newer.isEmpty());
        QCOMPARE(readFile(copy), PreviousCopy);
    }

    void copyThatCannotBeKeptFailsTheCheck()
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("gone/banben.ini"));
        LocalHttpServer server(LocalHttpServer::response(200, "OK", "[Quillmere]\nbanben=9\n"));
        VersionCheck check(server.url(), copy);
        QSignalSpy finished(&check, &VersionCheck::finished);
        QSignalSpy newer(&check, &VersionCheck::newerVersionFound);
        check.start(8.7);
        QVERIFY(finished.wait(10000));
        QCOMPARE(check.outcome(), VersionCheck::Outcome::Failed);
        QCOMPARE(check.errorString(), QStringLiteral("不能保存版本文件 %1：文件夹 %2 不存在。")
                                          .arg(copy, folder.filePath(QStringLiteral("gone"))));
        QVERIFY(newer.isEmpty());
    }

    void silentServerEndsAtTheTimeout()
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("banben.ini"));
        LocalHttpServer silent;
        VersionCheck check(silent.url(), copy);
        check.setTimeout(200ms);
        QSignalSpy finished(&check, &VersionCheck::finished);
        check.start(8.7);
        QVERIFY(finished.wait(10000));
        QCOMPARE(check.outcome(), VersionCheck::Outcome::Failed);
        QVERIFY(!QFile::exists(copy));
    }

    void secondStartWhileRunningIsOneRequest()
    {
        QTemporaryDir folder;
        LocalHttpServer server(LocalHttpServer::response(200, "OK", "[Quillmere]\nbanben=8.7\n"));
        VersionCheck check(server.url(), folder.filePath(QStringLiteral("banben.ini")));
        QSignalSpy finished(&check, &VersionCheck::finished);
        check.start(8.7);
        check.start(8.7);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(server.requestLines().size(), 1);
    }
};

QTEST_GUILESS_MAIN(VersionCheckTest)
#include "VersionCheckTest.moc"
