#include "DownloaderWindow.h"
#include "LocalHttpServer.h"
#include "RankingPages.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "ServiceAnswers.h"
#include "TestDatabase.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

template <typename T>
T* child(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

struct WindowFixture {
    explicit WindowFixture(const QUrl& server, Settings::RankingSource source = Settings::RankingSource::Pages)
    {
        Settings settings = database.settings();
        settings.rankingBaseUrl = server;
        settings.serviceBaseUrl = server;
        settings.rankingSource = source;
        settings.updateServerUrl = QUrl(QStringLiteral("https://www.example.cn"));
        window = std::make_unique<DownloaderWindow>(settings, prompt, desktop);
        window->show();
    }

    TestDatabase database;
    ScriptedPrompt prompt;
    RecordingDesktop desktop;
    std::unique_ptr<DownloaderWindow> window;
};

} // namespace

class DownloaderWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void startsItsRunByItselfAndClosesOnSuccess()
    {
        LocalHttpServer server;
        server.setResponseFor("/r/cxo.php", LocalHttpServer::response(200, "OK", RankingPages::openEndPage(12)));
        server.setResponseFor("/r/cxc.php", LocalHttpServer::response(200, "OK", RankingPages::closedEndPage(3)));
        WindowFixture fixture(server.url());
        DownloaderWindow& window = *fixture.window;

        QCOMPARE(window.objectName(), QStringLiteral("Form1"));
        QCOMPARE(window.windowTitle(), QStringLiteral("基金评级汇总数据下载器(V1.0)"));
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("下载进度 。"));
        QCOMPARE(child<QPushButton>(window, "Command1")->text(), QStringLiteral("开始下载"));
        QCOMPARE(child<QLabel>(window, "Label6")->text(), QStringLiteral("下载新的基金评级汇总数据下载器"));
        QVERIFY(child<QProgressBar>(window, "ProgressBar1"));
        auto* timer = child<QTimer>(window, "Timer1");
        QVERIFY(timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), 100);

        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(fixture.prompt.texts(),
                 QStringList{QStringLiteral("基金评级汇总数据更新完成，更新基金数量：15\n数据来源：排行网页")});
        QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from newguizongb")).value(0, 0).toInt(), 15);
    }

    // Label1 says which source is being read, and the report which one the data came from.
    void namesTheSourceItRead_data()
    {
        QTest::addColumn<bool>("pagesServed");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("report");
        QTest::newRow("pages") << true << "正在下载排行网页"
                               << "基金评级汇总数据更新完成，更新基金数量：15\n数据来源：排行网页";
        QTest::newRow("service after the pages") << false << "排行网页无法使用，正在改从排行服务下载"
                                                 << "基金评级汇总数据更新完成，更新基金数量：72\n数据来源：排行服务";
    }
    void namesTheSourceItRead()
    {
        QFETCH(bool, pagesServed);
        QFETCH(QString, progress);
        QFETCH(QString, report);
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        if (pagesServed) {
            server.setResponseFor("/r/cxo.php", LocalHttpServer::response(200, "OK", RankingPages::openEndPage(12)));
            server.setResponseFor("/r/cxc.php", LocalHttpServer::response(200, "OK", RankingPages::closedEndPage(3)));
        }
        int served = 0;
        server.setResponder([&served](const QByteArray& target) {
            if (!target.startsWith("/data/rankhandler.aspx?"))
                return QByteArray();
            ++served;
            return LocalHttpServer::response(200, "OK", ServiceAnswers::answerOf(12, 1000 * served));
        });
        WindowFixture fixture(server.url(), Settings::RankingSource::Auto);
        QStringList shown;
        connect(fixture.window->run(), &DownloadRun::progressText, this,
                [&shown](const QString& text) { shown.append(text); });

        QTRY_VERIFY(!fixture.window->isVisible());

        QVERIFY2(shown.contains(progress), qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(fixture.prompt.texts(), QStringList{report});
    }

    void staysOpenAfterAFailedRunAndRunsAgainOnClick()
    {
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        WindowFixture fixture(server.url());
        DownloaderWindow& window = *fixture.window;
        auto* start = child<QPushButton>(window, "Command1");

        QTRY_COMPARE(fixture.prompt.shown.size(), 3);
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("基金评级汇总数据更新失败。"));
        QVERIFY(window.isVisible());
        QVERIFY(start->isEnabled());
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("下载完成"));

        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(!start->isEnabled());
        QTRY_COMPARE(fixture.prompt.shown.size(), 6);
        QCOMPARE(server.requestLines().size(), 4);
    }

    void startButtonStaysDisabledWhileAPageIsOnItsWay()
    {
        LocalHttpServer stalled;
        WindowFixture fixture(stalled.url());
        DownloaderWindow& window = *fixture.window;
        auto* start = child<QPushButton>(window, "Command1");
        QTRY_COMPARE(stalled.requestLines().size(), 2);
        QVERIFY(!start->isEnabled());
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("正在下载"));
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(stalled.requestLines().size(), 2);

        // Closing stops the run: nothing is written and no message is shown.
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QVERIFY(!window.run()->isRunning());
        QVERIFY(fixture.prompt.shown.isEmpty());
    }

    void linkOpensTheNewerDownloaderPage()
    {
        LocalHttpServer stalled;
        WindowFixture fixture(stalled.url());
        QTest::mouseClick(child<QLabel>(*fixture.window, "Label6"), Qt::LeftButton);
        QCOMPARE(fixture.desktop.opened, QList<QUrl>({QUrl(QStringLiteral("https://www.example.cn/dravenor.html"))}));
    }
};

QTEST_MAIN(DownloaderWindowTest)
#include "DownloaderWindowTest.moc"
