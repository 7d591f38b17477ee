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

    // Too few open-end funds to stand for a ranking: refused with its reason in the one report.
    void tooFewFundsAreRefusedWithTheReason()
    {
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        server.setResponseFor("/r/cxo.php", LocalHttpServer::response(200, "OK", RankingPages::openEndPage(5)));
        server.setResponseFor("/r/cxc.php", LocalHttpServer::response(200, "OK", RankingPages::closedEndPage(3)));
        WindowFixture fixture(server.url());
        QTRY_COMPARE(fixture.prompt.shown.size(), 1);
        QCOMPARE(fixture.prompt.lastText(),
                 QStringLiteral(
                     "基金评级汇总数据更新失败。\n排行网页只读到 5 只开放式基金，不像是完整的排行（要多于 10 只）。"));
        QVERIFY(fixture.window->isVisible());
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
        QCOMPARE(child<QLabel>(window, "Label1")->text(),
                 QStringLiteral("基金评级汇总数据更新失败，原有的数据没有改变。"));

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

    // With the pages gone and the service failing too, one box says that the update failed and why both
    // sources did, and Label1 says that the run failed.
    void oneReportWhenPagesAndServiceFail()
    {
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        server.setResponder([](const QByteArray& target) {
            return target.startsWith("/data/rankhandler.aspx?") ? LocalHttpServer::response(502, "Bad Gateway", "")
                                                                : QByteArray();
        });
        WindowFixture fixture(server.url(), Settings::RankingSource::Auto);

        QTRY_VERIFY(!fixture.window->run()->isRunning() && !fixture.prompt.shown.isEmpty());
        QTest::qWait(100);

        QCOMPARE(fixture.prompt.shown.size(), 1);
        const QString report = fixture.prompt.lastText();
        QVERIFY2(report.startsWith(QStringLiteral("基金评级汇总数据更新失败。\n排行网页和排行服务都不能使用。\n")),
                 qPrintable(report));
        QVERIFY2(report.contains(
                     QStringLiteral("排行网页：不能下载基金评级数据，请稍后再试！\n服务器答复 HTTP 404：网页不存在")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("服务器答复 HTTP 502：网关错误")), qPrintable(report));
        QCOMPARE(child<QLabel>(*fixture.window, "Label1")->text(),
                 QStringLiteral("基金评级汇总数据更新失败，原有的数据没有改变。"));
    }

    // Label1 wraps and the window makes room below it, so neither the longest progress texts nor a long
    // fund name are cut off or run into the progress bar.
    void progressTextIsNeverCutOff_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("fallback") << QStringLiteral("排行网页无法使用，正在改从排行服务下载");
        QTest::newRow("failed run") << QStringLiteral("基金评级汇总数据更新失败，原有的数据没有改变。");
        QTest::newRow("longest fund name") << QStringLiteral("正在更新:") + QString(100, QChar(u'基'));
        QTest::newRow("short") << QStringLiteral("正在下载");
    }
    void progressTextIsNeverCutOff()
    {
        QFETCH(QString, text);
        LocalHttpServer stalled;
        WindowFixture fixture(stalled.url());
        DownloaderWindow& window = *fixture.window;
        auto* label = child<QLabel>(window, "Label1");
        const QSize formSize = window.size();

        emit window.run()->progressText(text);

        QCOMPARE(label->text(), text);
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(label->heightForWidth(label->width())).arg(label->height())));
        QVERIFY(label->geometry().bottom() < child<QProgressBar>(window, "ProgressBar1")->geometry().top());
        QVERIFY(label->geometry().bottom() < child<QPushButton>(window, "Command1")->geometry().top());
        const QRect link = child<QLabel>(window, "Label6")->geometry();
        QVERIFY(link.bottom() < window.height());
        QCOMPARE(window.width(), formSize.width());
        QVERIFY(window.height() >= formSize.height());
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
