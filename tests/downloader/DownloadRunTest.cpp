/*
 * Tests of DownloadRun, which takes a RankingSource's open-end and closed-end rows and keeps them
 * in the fund summary only when the run is complete enough. Each test serves ranking pages from a
 * LocalHttpServer and builds a RunFixture whose database already holds an earlier run's summary
 * and stamp. It then runs to the end and checks the outcome, the stored codes, the banben stamp
 * and the messages the ScriptedPrompt recorded. The cases cover the more-than-ten open-end rule
 * and many kinds of page failure, including a refused connection and a missing page of either
 * kind. They also cover a category question answered mid-run, a cancel while requests are pending,
 * and rows that arrive after a cancel.
 */
#include "DownloadRun.h"
#include "LocalHttpServer.h"
#include "PreviousRun.h"
#include "RankingPageSource.h"
#include "RankingPages.h"
#include "RankingSource.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString& PreviousStamp = PreviousRun::Stamp;

// Wraps a body in a 200 text/html response from the local server.
QByteArray ok(const QByteArray& body)
{
    return LocalHttpServer::response(200, "OK", body, "text/html");
}

// A database holding the summary and stamp of an earlier run.
struct RunFixture {
    // The settings are copied and pointed at the test server before the source and run are built.
    // The fixture keeps the raw source pointer so tests can change its timeout and size limit
    // afterwards.
    explicit RunFixture(const QUrl& server)
    {
        Settings settings = database.settings();
        settings.rankingBaseUrl = server;
        source = new RankingPageSource(settings, prompt);
        run = std::make_unique<DownloadRun>(settings, source);
        PreviousRun::store(database);
    }

    // Runs to the end; returns the total and the outcome.
    std::pair<int, DownloadRun::Outcome> runToEnd() { return PreviousRun::runToEnd(*run); }

    // Every code in newguizongb, sorted, for comparison with the earlier run's two codes 000777
    // and 500777.
    QStringList codes() const
    {
        QStringList all;
        for (const QVariantList& row :
             database.query(QStringLiteral("select code from newguizongb order by code")).rows)
            all.append(row.first().toString());
        return all;
    }
    // The banben stamp: a successful run rewrites it with its own time, and a failed run leaves it
    // at PreviousStamp.
    QString stamp() const
    {
        return database.query(QStringLiteral("select jijinshuju from banben")).value(0, 0).toString();
    }

    TestDatabase database;
    ScriptedPrompt prompt;
    RankingPageSource* source = nullptr;
    // Declared last, the run is destroyed first, before the prompt and database it was built on.
    std::unique_ptr<DownloadRun> run;
};

// A source that reads nothing by itself: the test delivers its rows when it wants.
class HeldSource : public RankingSource
{
public:
    // start and cancel do nothing, so rows and failures reach the run only when the test emits the
    // source's signals.
    void start() override {}
    void cancel() override {}
    QString name() const override { return QStringLiteral("排行网页"); }
};

} // namespace

class DownloadRunTest : public QObject
{
    Q_OBJECT

private slots:
    // Only the open-end count decides the outcome, and it must be more than 10. Ten open-end funds
    // fail even with 5 closed-end funds, while eleven succeed with only 3.
    void keepsTheRunOnlyWithMoreThanTenOpenEndFunds_data()
    {
        QTest::addColumn<int>("openEnd");
        QTest::addColumn<int>("closedEnd");
        QTest::addColumn<DownloadRun::Outcome>("outcome");
        QTest::newRow("10 open-end funds fail") << 10 << 5 << DownloadRun::Outcome::Failed;
        QTest::newRow("11 open-end funds succeed") << 11 << 3 << DownloadRun::Outcome::Succeeded;
    }
    void keepsTheRunOnlyWithMoreThanTenOpenEndFunds()
    {
        QFETCH(int, openEnd);
        QFETCH(int, closedEnd);
        QFETCH(DownloadRun::Outcome, outcome);
        LocalHttpServer server;
        server.setResponseFor("/r/cxo.php", ok(RankingPages::openEndPage(openEnd)));
        server.setResponseFor("/r/cxc.php", ok(RankingPages::closedEndPage(closedEnd)));
        RunFixture fixture(server.url());

        // One second is taken off because the stamp has no fractional seconds; a stamp written in
        // the same second as before still counts as later.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const auto [total, result] = fixture.runToEnd();

        // The total counts the funds from both pages even when the run fails.
        QCOMPARE(total, openEnd + closedEnd);
        QCOMPARE(result, outcome);
        if (outcome == DownloadRun::Outcome::Succeeded) {
            QCOMPARE(fixture.codes().size(), total);
            const QDateTime stamp = QDateTime::fromString(fixture.stamp(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVERIFY2(stamp >= before && stamp <= QDateTime::currentDateTime(), qPrintable(fixture.stamp()));
            QVERIFY(fixture.run->failureMessage().isEmpty());
        } else {
            QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
            QCOMPARE(fixture.stamp(), PreviousStamp);
            // The refusal says why, as every other failed run does.
            QCOMPARE(fixture.run->failureMessage(),
                     QStringLiteral("排行网页只读到 10 只开放式基金，不像是完整的排行（要多于 10 只）。"));
        }
        QVERIFY(fixture.prompt.shown.isEmpty());
        // Each page is requested exactly once. The lines are sorted because the two requests may
        // arrive in either order.
        QList<QByteArray> requests = server.requestLines();
        std::sort(requests.begin(), requests.end());
        QCOMPARE(requests, QList<QByteArray>({"GET /r/cxc.php HTTP/1.1", "GET /r/cxo.php HTTP/1.1"}));
    }

    // Whatever goes wrong with the pages, each import says so and the earlier run's data stays.
    void failedPagesKeepThePreviousData_data()
    {
        // Each row is the single response the server gives to every request, plus the text both
        // messages must start with. "stalled" sends nothing, so the 300 ms timeout fires.
        // "oversized" passes the 20000-byte limit, which the message shows as 19 KB. The redirect
        // points back to the same path, the truncated body stops at 3000 of a promised 100000
        // bytes, and 600 spans exceed 512 levels.
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << LocalHttpServer::response(404, "Not Found", "<title>404</title>", "text/html")
                             << "不能下载基金评级数据，请稍后再试！\n服务器答复 HTTP 404：网页不存在";
        QTest::newRow("500") << LocalHttpServer::response(500, "Internal Server Error", "oops")
                             << "不能下载基金评级数据，请稍后再试！\n服务器答复 HTTP 500";
        QTest::newRow("stalled") << QByteArray() << "找不到服务器,请稍后再试!\n下载超时：服务器 0 秒内没有送来数据。";
        QTest::newRow("oversized") << ok(RankingPages::openEndPage(200))
                                   << "不能下载基金评级数据，请稍后再试！\n网页超过 19 KB，不像是基金排行网页。";
        QTest::newRow("redirect loop") << QByteArray(
                                              "HTTP/1.1 302 Found\r\nLocation: /r/cxo.php\r\nContent-Length: 0\r\n\r\n")
                                       << "不能下载基金评级数据，请稍后再试！\n网页地址反复转向，无法下载";
        QTest::newRow("truncated body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n") +
                   RankingPages::openEndPage(40).left(3000)
            << "不能下载基金评级数据，请稍后再试！\n";
        QTest::newRow("no ranking table")
            << ok(RankingPages::gbk("<html><body>系统维护</body></html>")) << "不能下载基金评级数据，请稍后再试！";
        // Every name would read as replacement characters.
        QTest::newRow("GBK behind a UTF-8 header")
            << LocalHttpServer::response(200, "OK", RankingPages::openEndPage(40), "text/html; charset=utf-8")
            << "不能下载基金评级数据，请稍后再试！\n网页声明是 UTF-8 编码，内容却不是，读出来会是乱码。";
        QTest::newRow("nested too deep")
            << ok("<title>x</title>" + QByteArray("<span>").repeated(600))
            << "不能下载基金评级数据，请稍后再试！\n网页的标签嵌套超过 512 层，不像是基金排行网页。";
    }
    void failedPagesKeepThePreviousData()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, message);
        LocalHttpServer server(response);
        RunFixture fixture(server.url());
        // The short timeout and small size limit let the stalled and oversized cases fail quickly;
        // every case shares them.
        fixture.source->setTransferTimeout(300);
        fixture.source->setMaximumBytes(20000);

        const auto [total, result] = fixture.runToEnd();

        QCOMPARE(total, 0);
        QCOMPARE(result, DownloadRun::Outcome::Failed);
        // Two messages appear, one per page, because both pages got the same bad response.
        QCOMPARE(fixture.prompt.shown.size(), 2);
        for (const QString& shown : fixture.prompt.texts())
            QVERIFY2(shown.startsWith(message), qPrintable(shown));
        QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
        QCOMPARE(fixture.stamp(), PreviousStamp);
    }

    void refusedConnectionKeepsThePreviousData()
    {
        // The server is destroyed at the end of the block, so its port is already closed when the
        // run connects.
        QUrl closedPort;
        {
            LocalHttpServer gone;
            closedPort = gone.url();
        }
        RunFixture fixture(closedPort);
        const auto [total, result] = fixture.runToEnd();
        QCOMPARE(result, DownloadRun::Outcome::Failed);
        QCOMPARE(fixture.prompt.shown.size(), 2);
        QCOMPARE(fixture.prompt.lastText(),
                 QStringLiteral("找不到服务器,请稍后再试!\n服务器 127.0.0.1:%1 拒绝连接。").arg(closedPort.port()));
        QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
    }

    // The screenings work on the open-end funds: a run without them keeps nothing, however many
    // closed-end funds came; a run without the closed-end page keeps their previous rows.
    void commitsOnlyWithTheOpenEndFunds_data()
    {
        // Without the open-end page, the 12 closed-end funds from 500770 on are not kept, and both
        // earlier codes remain. Without the closed-end page, the 12 open-end funds replace 000777
        // while 500777 stays, which gives 13 rows.
        QTest::addColumn<QByteArray>("openEnd");
        QTest::addColumn<QByteArray>("closedEnd");
        QTest::addColumn<DownloadRun::Outcome>("outcome");
        QTest::addColumn<QStringList>("codesKept");
        QTest::addColumn<int>("rowsAfter");
        const QByteArray missing = LocalHttpServer::response(404, "Not Found", "");
        QTest::newRow("open-end page missing") << missing << ok(RankingPages::closedEndPage(12, 500770))
                                               << DownloadRun::Outcome::Failed << QStringList{"000777", "500777"} << 2;
        QTest::newRow("closed-end page missing") << ok(RankingPages::openEndPage(12)) << missing
                                                 << DownloadRun::Outcome::Succeeded << QStringList{"500777"} << 13;
    }
    void commitsOnlyWithTheOpenEndFunds()
    {
        QFETCH(QByteArray, openEnd);
        QFETCH(QByteArray, closedEnd);
        QFETCH(DownloadRun::Outcome, outcome);
        QFETCH(QStringList, codesKept);
        QFETCH(int, rowsAfter);
        LocalHttpServer server;
        server.setResponseFor("/r/cxo.php", openEnd);
        server.setResponseFor("/r/cxc.php", closedEnd);
        RunFixture fixture(server.url());

        const auto [total, result] = fixture.runToEnd();

        QCOMPARE(result, outcome);
        QCOMPARE(total, 12);
        const QStringList codes = fixture.codes();
        QCOMPARE(codes.size(), rowsAfter);
        for (const QString& code : codesKept)
            QCOMPARE(codes.count(code), 1);
        // The stamp changes exactly when the run succeeds.
        QCOMPARE(fixture.stamp() == PreviousStamp, outcome == DownloadRun::Outcome::Failed);
        // In neither case is the closed-end part updated: either its page was missing or nothing
        // was committed.
        QCOMPARE(fixture.run->closedEndUpdated(), false);
        QCOMPARE(fixture.prompt.texts(),
                 QStringList{"不能下载基金评级数据，请稍后再试！\n服务器答复 HTTP 404：网页不存在"});
        // The source said why already; the run adds nothing of its own.
        QVERIFY(fixture.run->failureMessage().isEmpty());
    }

    void headingsTheUserClassifiedSurviveAFailedRun()
    {
        // After the headers come a "-" row and the heading 另类投资, then a single fund and twenty "·"
        // rows. With one open-end fund the run must fail, yet the queued answer 3 for that heading
        // is kept in jijinleibie. Every other path, including the closed-end page, gets a 404.
        const QString page =
            QStringLiteral("<title>x</title><table>") + RankingPages::row(RankingPages::openEndHeaders()) +
            RankingPages::row({QStringLiteral("-")}) + RankingPages::row({QStringLiteral("另类投资")}) +
            RankingPages::row(RankingPages::fundCells(1, 26)) + RankingPages::row({QStringLiteral("·")}).repeated(20) +
            QStringLiteral("</table>");
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        server.setResponseFor("/r/cxo.php", ok(RankingPages::gbk(page)));
        RunFixture fixture(server.url());
        fixture.prompt.inputAnswers.enqueue(QStringLiteral("3"));

        const auto [total, result] = fixture.runToEnd();

        QCOMPARE(total, 1);
        QCOMPARE(result, DownloadRun::Outcome::Failed);
        QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
        QCOMPARE(
            fixture.database
                .query(QStringLiteral("select leibie from jijinleibie where namestr=?"), {QStringLiteral("另类投资")})
                .value(0, 0),
            QVariant(3LL));
    }

    // While the category question waits, no transaction is open: another program writes and commits
    // at once instead of waiting for the busy timeout.
    void anotherProgramWritesWhileAQuestionWaits()
    {
        // The 25 funds under the 另类投资 heading plus 3 closed-end funds make the expected total of
        // 28.
        const QString page = QStringLiteral("<title>x</title><table>") +
                             RankingPages::row(RankingPages::openEndHeaders()) +
                             RankingPages::row({QStringLiteral("-")}) + RankingPages::row({QStringLiteral("另类投资")});
        QString funds;
        for (int number = 1; number <= 25; ++number)
            funds += RankingPages::row(RankingPages::fundCells(number, 26));
        LocalHttpServer server;
        server.setResponseFor("/r/cxo.php", ok(RankingPages::gbk(page + funds + QStringLiteral("</table>"))));
        server.setResponseFor("/r/cxc.php", ok(RankingPages::closedEndPage(3)));
        RunFixture fixture(server.url());
        fixture.prompt.inputAnswers.enqueue(QStringLiteral("3"));
        bool written = false;
        qint64 writeMs = -1;
        // This runs while the prompt waits for the answer. It writes and commits through a second
        // connection and times the write, which must finish well under a second.
        fixture.prompt.whileAsking = [&fixture, &written, &writeMs] {
            QElapsedTimer clock;
            clock.start();
            Database other = fixture.database.open();
            written = other.transaction() &&
                      other.exec(QStringLiteral("insert into guanzhub(code,name) values(?,?)"), {"000001", "关注"}) &&
                      other.commit();
            writeMs = clock.elapsed();
        };

        const auto [total, result] = fixture.runToEnd();

        QVERIFY(written);
        QVERIFY2(writeMs < 1000, qPrintable(QString::number(writeMs)));
        QCOMPARE(result, DownloadRun::Outcome::Succeeded);
        QCOMPARE(total, 28);
        // The answer 3 applies to all 25 funds under the heading.
        QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from newguizongb where leibie=3")).value(0, 0),
                 QVariant(25LL));
        QCOMPARE(
            fixture.database.query(QStringLiteral("select count(*) from guanzhub where code='000001'")).value(0, 0),
            QVariant(1LL));
    }

    void cancelWhileAPageIsOnItsWay()
    {
        LocalHttpServer stalled;
        RunFixture fixture(stalled.url());
        QSignalSpy finished(fixture.run.get(), &DownloadRun::finished);
        fixture.run->start();
        // Both pages are asked for at once.
        QTRY_COMPARE(stalled.requestLines().size(), 2);
        fixture.run->cancel();
        QCOMPARE(finished.size(), 1);
        // The second argument of finished carries the outcome. Cancelling finishes the run at
        // once, shows no message and leaves the stamp as it was.
        QCOMPARE(finished.first().at(1).value<DownloadRun::Outcome>(), DownloadRun::Outcome::Cancelled);
        QVERIFY(!fixture.run->isRunning());
        QVERIFY(fixture.prompt.shown.isEmpty());
        QCOMPARE(fixture.stamp(), PreviousStamp);
    }

    // A source can still deliver from the event loop of a box that was open when the user closed the
    // window: the cancelled run neither writes those rows nor finishes a second time.
    void rowsArrivingAfterCancelAreNotWritten()
    {
        TestDatabase database;
        PreviousRun::store(database);
        auto* source = new HeldSource;
        DownloadRun run(database.settings(), source);
        QSignalSpy finished(&run, &DownloadRun::finished);
        run.start();
        run.cancel();
        QCOMPARE(finished.size(), 1);

        // The run is already cancelled. Twenty rows with codes 100001 to 100020 and a late failure
        // are emitted, and qWait lets any queued delivery run.
        QList<FundSummaryRow> funds(20);
        for (int i = 0; i < funds.size(); ++i)
            funds[i].code = QStringLiteral("%1").arg(100001 + i);
        emit source->rowsRead(SummaryRows{funds, QList<FundSummaryRow>()});
        emit source->failed(QStringLiteral("晚到的失败"));
        QTest::qWait(200);

        QCOMPARE(finished.size(), 1);
        QVERIFY(!run.isRunning());
        QVERIFY(run.failureMessage().isEmpty());
        QCOMPARE(database.query(QStringLiteral("select jijinshuju from banben")).value(0, 0).toString(),
                 PreviousRun::Stamp);
        // newguizongb still holds only the earlier run's 2 rows.
        QCOMPARE(database.query(QStringLiteral("select count(*) from newguizongb")).value(0, 0).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(DownloadRunTest)
#include "DownloadRunTest.moc"
