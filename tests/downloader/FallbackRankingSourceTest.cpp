#include "FallbackRankingSource.h"
#include "DownloadRun.h"
#include "LocalHttpServer.h"
#include "PreviousRun.h"
#include "RankingPageSource.h"
#include "RankingPages.h"
#include "RankingServiceSource.h"
#include "ScriptedPrompt.h"
#include "ServiceAnswers.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

const QByteArray ServicePath = "/data/rankhandler.aspx";

QByteArray html(const QByteArray& body)
{
    return LocalHttpServer::response(200, "OK", body, "text/html");
}

// One server for the pages and the service. Each service list holds 20 funds of its own.
struct FallbackFixture {
    FallbackFixture()
    {
        server.setResponder([this](const QByteArray& target) {
            if (!target.startsWith(ServicePath + '?'))
                return QByteArray();
            ++serviceRequests;
            return serviceResponse.isNull()
                       ? LocalHttpServer::response(200, "OK",
                                                   ServiceAnswers::answerOf(20, 100000 + 100 * serviceRequests))
                       : serviceResponse;
        });
        Settings settings = database.settings();
        settings.rankingBaseUrl = server.url();
        settings.serviceBaseUrl = server.url();
        source = new FallbackRankingSource(settings, prompt);
        source->pages()->setTransferTimeout(500);
        source->service()->setTransferTimeout(500);
        run = std::make_unique<DownloadRun>(settings, source);
    }

    DownloadRun::Outcome runToEnd() { return PreviousRun::runToEnd(*run).second; }

    int fundsOf(int fengbi) const
    {
        return database.query(QStringLiteral("select count(*) from newguizongb where fengbi=?"), {fengbi})
            .value(0, 0)
            .toInt();
    }

    LocalHttpServer server{LocalHttpServer::response(404, "Not Found", "")};
    int serviceRequests = 0;
    QByteArray serviceResponse;
    TestDatabase database;
    ScriptedPrompt prompt;
    FallbackRankingSource* source = nullptr;
    std::unique_ptr<DownloadRun> run;
};

} // namespace

class FallbackRankingSourceTest : public QObject
{
    Q_OBJECT

private slots:
    // The service takes over only when the open-end page brought no table at all; the pages' notices
    // are then not shown.
    void fallsBackOnlyWhenThePagesHoldNoRanking_data()
    {
        QTest::addColumn<QByteArray>("openEndPage");
        QTest::addColumn<bool>("refuseHeaders");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("openEndFunds");
        QTest::addColumn<QStringList>("shown");

        const QString closedEndMissing =
            QStringLiteral("不能下载基金评级数据，请稍后再试！\n服务器答复 HTTP 404：网页不存在");
        QTest::newRow("pages not found") << QByteArray() << false << "排行服务" << 120 << QStringList();
        QTest::newRow("no ranking table") << html(RankingPages::gbk("<html><title>维护</title></html>")) << false
                                          << "排行服务" << 120 << QStringList();
        QTest::newRow("pages read") << html(RankingPages::openEndPage(30)) << false << "排行网页" << 30
                                    << QStringList{closedEndMissing};
        QTest::newRow("changed headers refused")
            << html(RankingPages::gbk(QStringLiteral("<html><title>x</title><table>") +
                                      RankingPages::row({QStringLiteral("基金代码"), QStringLiteral("别的")}) +
                                      RankingPages::row(RankingPages::fundCells(1, 26)).repeated(30) +
                                      QStringLiteral("</table></html>")))
            << true << "排行网页" << 0 << QStringList{closedEndMissing};
    }
    void fallsBackOnlyWhenThePagesHoldNoRanking()
    {
        QFETCH(QByteArray, openEndPage);
        QFETCH(bool, refuseHeaders);
        QFETCH(QString, source);
        QFETCH(int, openEndFunds);
        QFETCH(QStringList, shown);
        FallbackFixture fixture;
        if (!openEndPage.isNull())
            fixture.server.setResponseFor("/r/cxo.php", openEndPage);
        if (refuseHeaders)
            fixture.prompt.questionAnswers.enqueue(false);

        const DownloadRun::Outcome outcome = fixture.runToEnd();

        QCOMPARE(outcome, openEndFunds > 10 ? DownloadRun::Outcome::Succeeded : DownloadRun::Outcome::Failed);
        QCOMPARE(fixture.source->name(), source);
        QCOMPARE(fixture.serviceRequests, source == u"排行服务" ? 6 : 0);
        QCOMPARE(fixture.fundsOf(2), openEndFunds);
        QStringList notices;
        for (const ScriptedPrompt::Shown& box : fixture.prompt.shown) {
            if (box.kind == ScriptedPrompt::Kind::Notice)
                notices.append(box.text);
        }
        QCOMPARE(notices, shown);
    }

    // When the service fails as well, the run has one message that says why the pages failed (both
    // pages' identical reason once) and why the service did; nothing is shown on the way.
    void bothFailingMakeOneReport()
    {
        FallbackFixture fixture;
        fixture.serviceResponse = LocalHttpServer::response(503, "Service Unavailable", "");

        QCOMPARE(fixture.runToEnd(), DownloadRun::Outcome::Failed);

        QCOMPARE(fixture.prompt.texts(), QStringList());
        QCOMPARE(fixture.run->failureMessage(),
                 QStringLiteral("排行网页和排行服务都不能使用。\n"
                                "排行网页：不能下载基金评级数据，请稍后再试！\n服务器答复 HTTP 404：网页不存在\n"
                                "排行服务：不能下载基金评级数据，请稍后再试！\n"
                                "股票型、指数型、混合型、QDII、FOF、债券型：服务器答复 HTTP 503：服务暂时不可用"));
    }
};

QTEST_GUILESS_MAIN(FallbackRankingSourceTest)
#include "FallbackRankingSourceTest.moc"
