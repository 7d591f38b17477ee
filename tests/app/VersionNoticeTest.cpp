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

// The main window announces a newer published version and opens its download page.
class VersionNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    void menuCheckAnnouncesOnlyNewerVersions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QList<QUrl>>("opened");
        const auto ok = [](const QByteArray& body) { return LocalHttpServer::response(200, "OK", body); };
        QTest::newRow("newer") << QStringLiteral("Quillmere(v8.7)")
                               << ok("[Quillmere]\nbanben=9\ndownurl=https://down.example/quillmere.zip\n") << true
                               << QList<QUrl>{QUrl("https://down.example/quillmere.zip")};
        QTest::newRow("newer, full-width caption")
            << QStringLiteral("Quillmere（v8.7）") << ok("[Quillmere]\nbanben=8.8\ndownurl=http://down.example/\n")
            << true << QList<QUrl>{QUrl("http://down.example/")};
        QTest::newRow("newer, but not a web address")
            << QStringLiteral("Quillmere(v8.7)") << ok("[Quillmere]\nbanben=9\ndownurl=file:///bin/sh\n") << true
            << QList<QUrl>{};
        QTest::newRow("same") << QStringLiteral("Quillmere(v8.7)")
                              << ok("[Quillmere]\nbanben=8.7\ndownurl=http://down.example/\n") << false
                              << QList<QUrl>{};
        QTest::newRow("same, full-width caption")
            << QStringLiteral("Quillmere（v8.7）") << ok("[Quillmere]\nbanben=8.7\ndownurl=http://down.example/\n")
            << false << QList<QUrl>{};
        QTest::newRow("8.10 is older") << QStringLiteral("Quillmere(v8.7)")
                                       << ok("[Quillmere]\nbanben=8.10\ndownurl=http://down.example/\n") << false
                                       << QList<QUrl>{};
        QTest::newRow("error page") << QStringLiteral("Quillmere(v8.7)")
                                    << LocalHttpServer::response(404, "Not Found", "<html>gone</html>", "text/html")
                                    << false << QList<QUrl>{};
    }
    void menuCheckAnnouncesOnlyNewerVersions()
    {
        QFETCH(QString, caption);
        QFETCH(QByteArray, response);
        QFETCH(bool, announced);
        QFETCH(QList<QUrl>, opened);
        LocalHttpServer server(response);
        QVERIFY(server.isListening());
        TestDatabase fixture;
        Settings settings = fixture.settings();
        settings.updateServerUrl = server.url();
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(settings, prompt, session, desktop, FormCatalog{});
        main.setWindowTitle(caption);

        QSignalSpy finished(main.versionCheck(), &VersionCheck::finished);
        main.findChild<QAction*>(QStringLiteral("查看新版本"))->trigger();
        QVERIFY(main.versionTimer()->isActive());
        QVERIFY(finished.wait(10000));
        QVERIFY(!main.versionTimer()->isActive());

        if (announced) {
            QCOMPARE(prompt.texts(), QStringList{QStringLiteral("发现软件有新的版本，请前去下载！")});
            QVERIFY(prompt.shown.first().icon == Prompt::Icon::Exclamation);
        } else {
            QVERIFY(prompt.shown.isEmpty());
        }
        QCOMPARE(desktop.opened, opened);
    }

    void unreachableServerStaysSilent()
    {
        QUrl refused;
        {
            LocalHttpServer closed;
            refused = closed.url();
        }
        TestDatabase fixture;
        Settings settings = fixture.settings();
        settings.updateServerUrl = refused;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(settings, prompt, session, desktop, FormCatalog{});
        QSignalSpy finished(main.versionCheck(), &VersionCheck::finished);
        main.load();
        QVERIFY(finished.wait(10000));
        QCOMPARE(main.versionCheck()->outcome(), VersionCheck::Outcome::Failed);
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(!QFile::exists(settings.fileInProgramFolder(QStringLiteral("banben.ini"))));
    }
};

QTEST_MAIN(VersionNoticeTest)
#include "VersionNoticeTest.moc"
