#include "RankingServiceSource.h"
#include "DownloadRun.h"
#include "LocalHttpServer.h"
#include "PreviousRun.h"
#include "ScriptedPrompt.h"
#include "ServiceAnswers.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString& PreviousStamp = PreviousRun::Stamp;

QByteArray ok(const QByteArray& body)
{
    return LocalHttpServer::response(200, "OK", body, "text/plain; charset=utf-8");
}

// The lists the tests' service answers: the hand-made gp (two pages) and hh answers, and a few
// synthetic funds of their own for the other types; zq also holds a record that is no fund.
QByteArray goodList(const QString& type, int page)
{
    if (type == u"gp")
        return ServiceAnswers::fixture(page == 1 ? "gp_page1.js" : "gp_page2.js");
    if (type == u"hh")
        return ServiceAnswers::fixture("hh_page1.js");
    if (type == u"zs")
        return ServiceAnswers::answerOf(3, 300001);
    if (type == u"qdii")
        return ServiceAnswers::answerOf(1, 400001);
    if (type == u"fof")
        return ServiceAnswers::answerOf(1, 500001);
    return ServiceAnswers::answer({ServiceAnswers::record(600001), ServiceAnswers::record(600002), "600003,残缺"});
}

// A service on 127.0.0.1 that answers every list well except where failing says otherwise.
struct ServiceFixture {
    explicit ServiceFixture(std::function<QByteArray(const QString& type)> failing = {}, QUrl base = {})
    {
        server.setResponder([failing](const QByteArray& target) {
            const QUrl url(QString::fromLatin1(target));
            if (url.path() != u"/data/rankhandler.aspx")
                return QByteArray();
            const QUrlQuery query(url);
            const QString type = query.queryItemValue(QStringLiteral("ft"));
            if (QByteArray response = failing ? failing(type) : QByteArray(); !response.isNull())
                return response;
            return ok(goodList(type, query.queryItemValue(QStringLiteral("pi")).toInt()));
        });
        Settings settings = database.settings();
        settings.serviceBaseUrl = base.isEmpty() ? server.url() : base;
        source = new RankingServiceSource(settings, prompt);
        source->setTransferTimeout(500);
        source->setMaximumBytes(100000);
        run = std::make_unique<DownloadRun>(settings, source);
        PreviousRun::store(database);
    }

    std::pair<int, DownloadRun::Outcome> runToEnd() { return PreviousRun::runToEnd(*run); }

    QList<QVariantList> summary() const
    {
        return database.query(QStringLiteral("select code, leibie, fengbi from newguizongb order by code")).rows;
    }
    QString stamp() const
    {
        return database.query(QStringLiteral("select jijinshuju from banben")).value(0, 0).toString();
    }

    LocalHttpServer server;
    TestDatabase database;
    ScriptedPrompt prompt;
    RankingServiceSource* source = nullptr;
    std::unique_ptr<DownloadRun> run;
};

} // namespace

class RankingServiceSourceTest : public QObject
{
    Q_OBJECT

private slots:
    // Every list, a further page, a fund in two lists: the whole summary is replaced, each fund once
    // with the category of its first type, and the run stamped.
    void replacesTheSummaryWithEveryList()
    {
        ServiceFixture fixture;

        const auto [total, outcome] = fixture.runToEnd();

        QCOMPARE(outcome, DownloadRun::Outcome::Succeeded);
        const QList<QVariantList> expected{{"000001", 1LL, 2LL}, {"001938", 2LL, 2LL}, {"002001", 2LL, 2LL},
                                           {"110011", 1LL, 2LL}, {"161725", 1LL, 2LL}, {"300001", 1LL, 2LL},
                                           {"300002", 1LL, 2LL}, {"300003", 1LL, 2LL}, {"400001", 2LL, 2LL},
                                           {"500001", 2LL, 2LL}, {"519069", 2LL, 2LL}, {"600001", 3LL, 2LL},
                                           {"600002", 3LL, 2LL}};
        QCOMPARE(fixture.summary(), expected);
        QCOMPARE(total, expected.size());
        QVERIFY(fixture.stamp() > PreviousStamp);
        QCOMPARE(fixture.prompt.texts(), QStringList({"排行服务有 1 条基金数据的格式不对，没有导入。"}));
        QCOMPARE(fixture.source->name(), QStringLiteral("排行服务"));

        const QList<QByteArray> heads = fixture.server.requestHeads();
        QCOMPARE(heads.size(), 7);
        for (const QByteArray& head : heads) {
            QVERIFY2(head.contains("\r\nReferer: " + fixture.server.url().toEncoded() + "/fundguzhi.html"), head);
            QVERIFY2(head.contains("\r\nUser-Agent: Mozilla/5.0 ("), head);
        }
    }

    // Whatever goes wrong with a list, nothing is kept, the previous summary and stamp stay, and the
    // message names the type.
    void aFailingListKeepsThePreviousSummary_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("message");

        const QByteArray whole = ServiceAnswers::answerOf(2, 700001);
        QTest::newRow("HTTP error") << LocalHttpServer::response(500, "Internal Server Error", "oops")
                                    << "不能下载基金评级数据，请稍后再试！\n混合型：服务器答复 HTTP 500";
        QTest::newRow("stall") << QByteArray("") << "找不到服务器,请稍后再试!\n混合型：下载超时";
        QTest::newRow("oversized") << ok("var rankData = {datas:[\"" + QByteArray(200000, 'x') + "\"]};")
                                   << "不能下载基金评级数据，请稍后再试！\n混合型：网页超过";
        QTest::newRow("an HTML page") << ok("<html><body>系统繁忙</body></html>")
                                      << "不能下载基金评级数据，请稍后再试！\n混合型：答复不是预期的脚本";
        QTest::newRow("cut short") << ok(whole.left(whole.size() / 2))
                                   << "不能下载基金评级数据，请稍后再试！\n混合型：答复不完整";
        QTest::newRow("datas missing") << ok("var rankData = {allRecords:0};")
                                       << "不能下载基金评级数据，请稍后再试！\n混合型：答复中没有基金列表（datas）。";
        QTest::newRow("datas empty") << ok("var rankData = {datas:[],allRecords:0,allPages:0};")
                                     << "不能下载基金评级数据，请稍后再试！\n混合型：答复中的基金列表（datas）是空的。";
        QTest::newRow("no record a fund")
            << ok(ServiceAnswers::answer({"1,2,3", "000001,名称,PY,2026-12-11,x"}))
            << "不能下载基金评级数据，请稍后再试！\n混合型：答复中的 2 条基金数据都不是预期的格式。";
        QTest::newRow("endless pages") << ok(ServiceAnswers::answer({ServiceAnswers::record(1)}, 1000000))
                                       << "不能下载基金评级数据，请稍后再试！\n混合型：答复说有 1000000 页";
        // 300 funds in GBK behind a UTF-8 header: every name would be stored as replacement characters.
        QTest::newRow("GBK behind a UTF-8 header")
            << ok(QStringEncoder("GB18030").encode(QString::fromUtf8(ServiceAnswers::answerOf(300, 700001))))
            << "不能下载基金评级数据，请稍后再试！\n混合型：答复的文字不是它声明的 UTF-8 编码，读出来会是乱码。";
    }
    void aFailingListKeepsThePreviousSummary()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, message);
        ServiceFixture fixture([response](const QString& type) { return type == u"hh" ? response : QByteArray(); });

        const auto [total, outcome] = fixture.runToEnd();

        QCOMPARE(outcome, DownloadRun::Outcome::Failed);
        QCOMPARE(total, 0);
        // The run reports through its window, once.
        QVERIFY(fixture.prompt.shown.isEmpty());
        const QString failure = fixture.run->failureMessage();
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        QCOMPARE(fixture.summary(), QList<QVariantList>({{"000777", QVariant(), 2LL}, {"500777", QVariant(), 1LL}}));
        QCOMPARE(fixture.stamp(), PreviousStamp);
    }

    // Every list failing the same way: the headline says whether a server answered at all, the reason
    // is in Chinese whatever the server's own phrase, and each reason is given once.
    void namesWhatWentWrongInChinese_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("serverGone");
        QTest::addColumn<QString>("message");

        const QString allTypes = QStringLiteral("股票型、指数型、混合型、QDII、FOF、债券型：");
        const QString noServer = QStringLiteral("找不到服务器,请稍后再试!\n");
        const QString noData = QStringLiteral("不能下载基金评级数据，请稍后再试！\n");
        QTest::newRow("refused connection") << QByteArray() << true << noServer + allTypes + "服务器 %1 拒绝连接。";
        QTest::newRow("404") << LocalHttpServer::response(404, "Not Found", "") << false
                             << noData + allTypes + "服务器答复 HTTP 404：网页不存在";
        QTest::newRow("502") << LocalHttpServer::response(502, "Bad Gateway", "") << false
                             << noData + allTypes + "服务器答复 HTTP 502：网关错误";
        QTest::newRow("503") << LocalHttpServer::response(503, "Service Unavailable", "") << false
                             << noData + allTypes + "服务器答复 HTTP 503：服务暂时不可用";
        QTest::newRow("418") << LocalHttpServer::response(418, "I'm a teapot", "") << false
                             << noData + allTypes + "服务器答复 HTTP 418";
        QTest::newRow("oversized") << ok(QByteArray(200000, ' ')) << false
                                   << noData + allTypes + "网页超过 97 KB，不像是基金排行网页。";
        QTest::newRow("malformed") << ok("var rankData = {datas:[") << false
                                   << noData + allTypes + "答复不完整：在第 23 个字符处中断。";
        QTest::newRow("ErrCode -999") << ok("var rankData = {ErrCode:-999,Data:\"无访问权限\"};") << false
                                      << noData + "排行服务拒绝访问（ErrCode -999：无访问权限）。";
    }
    void namesWhatWentWrongInChinese()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, serverGone);
        QFETCH(QString, message);
        QUrl base;
        if (serverGone) {
            LocalHttpServer gone;
            base = gone.url();
        }
        ServiceFixture fixture([response](const QString&) { return response; }, base);

        const auto [total, outcome] = fixture.runToEnd();

        QCOMPARE(outcome, DownloadRun::Outcome::Failed);
        const QString expected = serverGone ? message.arg(QStringLiteral("127.0.0.1:%1").arg(base.port())) : message;
        QCOMPARE(fixture.run->failureMessage(), expected);
        QCOMPARE(fixture.stamp(), PreviousStamp);
        QCOMPARE(fixture.summary().size(), 2);
    }

    // A file that reads like an answer is not fetched: the ranking comes from a web server only.
    void refusesAnAddressThatIsNotTheWeb()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("data")));
        QFile answer(folder.filePath(QStringLiteral("data/rankhandler.aspx")));
        QVERIFY(answer.open(QIODevice::WriteOnly) && answer.write(ServiceAnswers::answerOf(20)) > 0);
        answer.close();
        ServiceFixture fixture({}, QUrl::fromLocalFile(folder.path() + QLatin1Char('/')));

        const auto [total, outcome] = fixture.runToEnd();

        QCOMPARE(outcome, DownloadRun::Outcome::Failed);
        QVERIFY2(fixture.run->failureMessage().startsWith(QStringLiteral(
                     "不能下载基金评级数据，请稍后再试！\n股票型：只能从 http 或 https 地址下载：file://")),
                 qPrintable(fixture.run->failureMessage()));
        QCOMPARE(fixture.stamp(), PreviousStamp);
    }
};

QTEST_GUILESS_MAIN(RankingServiceSourceTest)
#include "RankingServiceSourceTest.moc"
