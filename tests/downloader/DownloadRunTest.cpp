#include "DownloadRun.h"
#include "LocalHttpServer.h"
#include "PageFetcher.h"
#include "RankingPages.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString PreviousStamp = QStringLiteral("2026-01-01 10:00:00");

QByteArray ok(const QByteArray& body)
{
    return LocalHttpServer::response(200, "OK", body, "text/html");
}

// A database holding the summary and stamp of an earlier run.
struct RunFixture {
    explicit RunFixture(const QUrl& server)
    {
        Settings settings = database.settings();
        settings.rankingBaseUrl = server;
        run = std::make_unique<DownloadRun>(settings, prompt);
        database.exec(QStringLiteral("delete from newguizongb"));
        database.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('000777','旧开放',2)"));
        database.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('500777','旧封闭',1)"));
        database.exec(QStringLiteral("update banben set jijinshuju=?"), {PreviousStamp});
    }

    // Runs to the end; returns the total and the outcome.
    std::pair<int, DownloadRun::Outcome> runToEnd()
    {
        QSignalSpy finished(run.get(), &DownloadRun::finished);
        run->start();
        if (!finished.wait(20000))
            return {-1, DownloadRun::Outcome::Cancelled};
        return {finished.first().at(0).toInt(), finished.first().at(1).value<DownloadRun::Outcome>()};
    }

    QStringList codes() const
    {
        QStringList all;
        for (const QVariantList& row : database.query(QStringLiteral("select code from newguizongb order by code")).rows)
            all.append(row.first().toString());
        return all;
    }
    QString stamp() const { return database.query(QStringLiteral("select jijinshuju from banben")).value(0, 0).toString(); }

    TestDatabase database;
    ScriptedPrompt prompt;
    std::unique_ptr<DownloadRun> run;
};

} // namespace

class DownloadRunTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheRunOnlyWithMoreThanTenFunds_data()
    {
        QTest::addColumn<int>("openEnd");
        QTest::addColumn<int>("closedEnd");
        QTest::addColumn<DownloadRun::Outcome>("outcome");
        QTest::newRow("10 funds fail") << 6 << 4 << DownloadRun::Outcome::Failed;
        QTest::newRow("11 funds succeed") << 7 << 4 << DownloadRun::Outcome::Succeeded;
    }
    void keepsTheRunOnlyWithMoreThanTenFunds()
    {
        QFETCH(int, openEnd);
        QFETCH(int, closedEnd);
        QFETCH(DownloadRun::Outcome, outcome);
        LocalHttpServer server;
        server.setResponseFor("/r/cxo.php", ok(RankingPages::openEndPage(openEnd)));
        server.setResponseFor("/r/cxc.php", ok(RankingPages::closedEndPage(closedEnd)));
        RunFixture fixture(server.url());

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const auto [total, result] = fixture.runToEnd();

        QCOMPARE(total, openEnd + closedEnd);
        QCOMPARE(result, outcome);
        if (outcome == DownloadRun::Outcome::Succeeded) {
            QCOMPARE(fixture.codes().size(), total);
            const QDateTime stamp = QDateTime::fromString(fixture.stamp(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVERIFY2(stamp >= before && stamp <= QDateTime::currentDateTime(), qPrintable(fixture.stamp()));
        } else {
            QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
            QCOMPARE(fixture.stamp(), PreviousStamp);
        }
        QVERIFY(fixture.prompt.shown.isEmpty());
        QCOMPARE(server.requestLines(), QList<QByteArray>({"GET /r/cxo.php HTTP/1.1", "GET /r/cxc.php HTTP/1.1"}));
    }

    // Whatever goes wrong with the pages, each import says so and the earlier run's data stays.
    void failedPagesKeepThePreviousData_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << LocalHttpServer::response(404, "Not Found", "<title>404</title>", "text/html")
                             << "找不到服务器,请稍后再试!\n服务器答复 HTTP 404：Not Found";
        QTest::newRow("500") << LocalHttpServer::response(500, "Internal Server Error", "oops")
                             << "找不到服务器,请稍后再试!\n服务器答复 HTTP 500：Internal Server Error";
        QTest::newRow("stalled") << QByteArray() << "找不到服务器,请稍后再试!\n下载超时：服务器 0 秒内没有送来数据。";
        QTest::newRow("oversized") << ok(RankingPages::openEndPage(200))
                                   << "找不到服务器,请稍后再试!\n网页超过 0 MB，不像是基金排行网页。";
        QTest::newRow("redirect loop")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: /r/cxo.php\r\nContent-Length: 0\r\n\r\n")
            << "找不到服务器,请稍后再试!\n网页地址反复转向，无法下载";
        QTest::newRow("truncated body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n") +
                   RankingPages::openEndPage(40).left(3000)
            << "找不到服务器,请稍后再试!\n";
        QTest::newRow("no ranking table") << ok(RankingPages::gbk("<html><body>系统维护</body></html>"))
                                          << "不能下载基金评级数据，请稍后再试！";
    }
    void failedPagesKeepThePreviousData()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, message);
        LocalHttpServer server(response);
        RunFixture fixture(server.url());
        fixture.run->fetcher()->setTransferTimeout(300);
        fixture.run->fetcher()->setMaximumBytes(20000);

        const auto [total, result] = fixture.runToEnd();

        QCOMPARE(total, 0);
        QCOMPARE(result, DownloadRun::Outcome::Failed);
        QCOMPARE(fixture.prompt.shown.size(), 2);
        for (const QString& shown : fixture.prompt.texts())
            QVERIFY2(shown.startsWith(message), qPrintable(shown));
        QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
        QCOMPARE(fixture.stamp(), PreviousStamp);
    }

    void refusedConnectionKeepsThePreviousData()
    {
        QUrl closedPort;
        {
            LocalHttpServer gone;
            closedPort = gone.url();
        }
        RunFixture fixture(closedPort);
        const auto [total, result] = fixture.runToEnd();
        QCOMPARE(result, DownloadRun::Outcome::Failed);
        QCOMPARE(fixture.prompt.shown.size(), 2);
        QVERIFY(fixture.prompt.lastText().startsWith(QStringLiteral("找不到服务器,请稍后再试!\n")));
        QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
    }

    // With the open-end page missing, the closed-end funds replace their old rows instead of being
    // listed a second time beside them.
    void closedEndFundsAreNeverListedTwice()
    {
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        server.setResponseFor("/r/cxc.php", ok(RankingPages::closedEndPage(12, 500770)));
        RunFixture fixture(server.url());

        const auto [total, result] = fixture.runToEnd();

        QCOMPARE(result, DownloadRun::Outcome::Succeeded);
        QCOMPARE(total, 12);
        const QStringList codes = fixture.codes();
        QCOMPARE(codes.size(), 13);
        QCOMPARE(codes.count(QStringLiteral("500777")), 1);
        QVERIFY(codes.contains(QStringLiteral("000777")));
    }

    void headingsTheUserClassifiedSurviveAFailedRun()
    {
        const QString page = QStringLiteral("<title>x</title><table>") + RankingPages::row(RankingPages::openEndHeaders()) +
                             RankingPages::row({QStringLiteral("-")}) + RankingPages::row({QStringLiteral("另类投资")}) +
                             RankingPages::row(RankingPages::fundCells(1, 26)) +
                             RankingPages::row({QStringLiteral("·")}).repeated(20) + QStringLiteral("</table>");
        LocalHttpServer server(LocalHttpServer::response(404, "Not Found", ""));
        server.setResponseFor("/r/cxo.php", ok(RankingPages::gbk(page)));
        RunFixture fixture(server.url());
        fixture.prompt.inputAnswers.enqueue(QStringLiteral("3"));

        const auto [total, result] = fixture.runToEnd();

        QCOMPARE(total, 1);
        QCOMPARE(result, DownloadRun::Outcome::Failed);
        QCOMPARE(fixture.codes(), QStringList({"000777", "500777"}));
        QCOMPARE(fixture.database
                     .query(QStringLiteral("select leibie from jijinleibie where namestr=?"), {QStringLiteral("另类投资")})
                     .value(0, 0),
                 QVariant(3LL));
    }

    void cancelWhileAPageIsOnItsWay()
    {
        LocalHttpServer stalled;
        RunFixture fixture(stalled.url());
        QSignalSpy finished(fixture.run.get(), &DownloadRun::finished);
        fixture.run->start();
        QTRY_COMPARE(stalled.requestLines().size(), 1);
        fixture.run->cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).value<DownloadRun::Outcome>(), DownloadRun::Outcome::Cancelled);
        QVERIFY(!fixture.run->isRunning());
        QVERIFY(fixture.prompt.shown.isEmpty());
        QCOMPARE(fixture.stamp(), PreviousStamp);
    }
};

QTEST_GUILESS_MAIN(DownloadRunTest)
#include "DownloadRunTest.moc"
