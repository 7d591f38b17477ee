/*
 * Checks the main window's version notice against a local HTTP server that answers each test with
 * a prepared response. VersionFixture builds one window over its own test database and points it
 * at that server. It records what the window would show through ScriptedPrompt and what it would
 * open through RecordingDesktop. Each test either triggers the menu action, restarts the version
 * timer, or calls load(). It then waits on the VersionCheck::finished spy, so every check runs
 * asynchronously and ends in that signal.
 */
#include "LocalHttpServer.h"
#include "MainWindow.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"
#include "VersionCheck.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The main window of a program folder of its own that asks the update server at `updateServer`, and a spy
// on its version checks.
struct VersionFixture {
    // Members are built in declaration order. The database exists before its settings are copied
    // and changed here, and the window below is built from those changed settings.
    explicit VersionFixture(const QUrl& updateServer) : settings(askingServer(database.settings(), updateServer)) {}

    TestDatabase database;
    Settings settings;
    ScriptedPrompt prompt;
    SessionValues session;
    RecordingDesktop desktop;
    // Built after every object it takes, so all of them exist when the window's constructor reads
    // them.
    MainWindow main{settings, prompt, session, desktop, FormCatalog{}};
    // Declared after main because it connects to the VersionCheck object that main owns. Checks
    // started while the window is built would otherwise go unrecorded.
    QSignalSpy finished{main.versionCheck(), &VersionCheck::finished};

private:
    // The settings are set before the window that copies them is built.
    static Settings askingServer(Settings settings, const QUrl& updateServer)
    {
        // Only the server address is changed; every other setting stays as the test database gives
        // it.
        settings.updateServerUrl = updateServer;
        return settings;
    }
};

// The address of a server that has just closed, so that connecting is refused.
QUrl refusingServer()
{
    // The server object is destroyed when the function returns, so its port is closed by the time
    // anything connects to the returned address.
    LocalHttpServer closed;
    return closed.url();
}

} // namespace

// The main window announces a newer published version and opens its download page. Asked from the menu,
// it answers every check: a newer version, the newest one already, or why it could not tell.
class VersionNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    void menuCheckAlwaysAnswers_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Prompt::Icon>("icon");
        QTest::addColumn<QList<QUrl>>("opened");
        // Wraps a body in a 200 response, so each row gives only the version file the server
        // sends.
        const auto ok = [](const QByteArray& body) { return LocalHttpServer::response(200, "OK", body); };
        const QString newer = QStringLiteral("发现软件有新的版本，请前去下载！");
        const QString newest = QStringLiteral("已是最新版本。");
        // The version comes from the "(v8.7)" in the caption. The published banben=9 is greater,
        // so the notice is shown and the downurl is opened.
        QTest::newRow("newer") << QStringLiteral("Quillmere(v8.7)")
                               << ok("[Quillmere]\nbanben=9\ndownurl=https://down.example/quillmere.zip\n") << newer
                               << Prompt::Icon::Exclamation << QList<QUrl>{QUrl("https://down.example/quillmere.zip")};
        QTest::newRow("newer, full-width caption")
            << QStringLiteral("Quillmere（v8.7）") << ok("[Quillmere]\nbanben=8.8\ndownurl=http://down.example/\n")
            << newer << Prompt::Icon::Exclamation << QList<QUrl>{QUrl("http://down.example/")};
        // The version is newer and the notice is still shown, but a file: address is not opened;
        // only the http and https rows expect an opened URL.
        QTest::newRow("newer, but not a web address")
            << QStringLiteral("Quillmere(v8.7)") << ok("[Quillmere]\nbanben=9\ndownurl=file:///bin/sh\n") << newer
            << Prompt::Icon::Exclamation << QList<QUrl>{};
        QTest::newRow("same") << QStringLiteral("Quillmere(v8.7)")
                              << ok("[Quillmere]\nbanben=8.7\ndownurl=http://down.example/\n") << newest
                              << Prompt::Icon::Information << QList<QUrl>{};
        QTest::newRow("same, full-width caption")
            << QStringLiteral("Quillmere（v8.7）") << ok("[Quillmere]\nbanben=8.7\ndownurl=http://down.example/\n")
            << newest << Prompt::Icon::Information << QList<QUrl>{};
        // Expected to count as not newer. So 8.10 is read as the number 8.1, which is below 8.7,
        // and not as dotted parts where 10 would exceed 7.
        QTest::newRow("8.10 is older") << QStringLiteral("Quillmere(v8.7)")
                                       << ok("[Quillmere]\nbanben=8.10\ndownurl=http://down.example/\n") << newest
                                       << Prompt::Icon::Information << QList<QUrl>{};
        // A non-200 answer gives its own message naming the HTTP status, with the same exclamation
        // icon as the newer-version notice.
        QTest::newRow("error page") << QStringLiteral("Quillmere(v8.7)")
                                    << LocalHttpServer::response(404, "Not Found", "<html>gone</html>", "text/html")
                                    << QStringLiteral("无法检查新版本：服务器答复 HTTP 404：网页不存在")
                                    << Prompt::Icon::Exclamation << QList<QUrl>{};
    }
    void menuCheckAlwaysAnswers()
    {
        QFETCH(QString, caption);
        QFETCH(QByteArray, response);
        QFETCH(QString, answer);
        QFETCH(Prompt::Icon, icon);
        QFETCH(QList<QUrl>, opened);
        LocalHttpServer server(response);
        QVERIFY(server.isListening());
        VersionFixture fixture(server.url());
        // The caption carries the running version, so it is set before the check reads it.
        fixture.main.setWindowTitle(caption);

        fixture.main.findChild<QAction*>(QStringLiteral("查看新版本"))->trigger();
        // The menu action starts the check through the version timer. The timer is still active
        // right after the trigger and is inactive once finished has fired.
        QVERIFY(fixture.main.versionTimer()->isActive());
        QVERIFY(fixture.finished.wait(10000));
        QVERIFY(!fixture.main.versionTimer()->isActive());

        // Exactly one prompt per menu check, whatever the answer.
        QCOMPARE(fixture.prompt.texts(), QStringList{answer});
        QVERIFY(fixture.prompt.shown.first().icon == icon);
        QCOMPARE(fixture.desktop.opened, opened);
    }

    void unreachableServerIsNamedWhenAsked()
    {
        const QUrl refused = refusingServer();
        VersionFixture fixture(refused);
        fixture.main.findChild<QAction*>(QStringLiteral("查看新版本"))->trigger();
        QVERIFY(fixture.finished.wait(10000));
        QCOMPARE(fixture.prompt.texts(),
                 QStringList{QStringLiteral("无法检查新版本：服务器 127.0.0.1:%1 拒绝连接。").arg(refused.port())});
        // A later check that nobody asked for is silent again.
        fixture.main.versionTimer()->start();
        QVERIFY(fixture.finished.wait(10000));
        QCOMPARE(fixture.prompt.shown.size(), 1);
    }

    void unreachableServerStaysSilent()
    {
        VersionFixture fixture(refusingServer());
        // load() starts an unasked check, which is why the test waits on finished afterwards.
        fixture.main.load();
        QVERIFY(fixture.finished.wait(10000));
        QCOMPARE(fixture.main.versionCheck()->outcome(), VersionCheck::Outcome::Failed);
        QVERIFY(fixture.prompt.shown.isEmpty());
        QVERIFY(fixture.desktop.opened.isEmpty());
        // A failed check writes no banben.ini into the program folder.
        QVERIFY(!QFile::exists(fixture.settings.fileInProgramFolder(QStringLiteral("banben.ini"))));
    }
};

QTEST_MAIN(VersionNoticeTest)
#include "VersionNoticeTest.moc"
