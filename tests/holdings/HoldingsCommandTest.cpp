/*
 * Tests HoldingsCommand::run, the command-line path that reads the ledger and downloads stale
 * net-value histories. It writes the holdings grid to the --csv file and, when --events is given,
 * the event grid to that file. CommandFixture points the settings at a local HTTP server that
 * serves only 000001, fills the database through HoldingsFixture and LedgerBook, and runs the
 * command with its error stream captured. The main test then opens HoldingsWindow on the same
 * context and exports both grids through the grid's menu action, to check that the command writes
 * the same bytes. The other tests cover bad arguments and failures to write the file or open the
 * database.
 */
#include "HoldingsCommand.h"
#include "HoldingsFixture.h"
#include "HoldingsWindow.h"
#include "LedgerBook.h"
#include "LocalHttpServer.h"
#include "NetValueScripts.h"
#include "WindowTestContext.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Dates follow the real clock, so each day the tests set goes through weekdayAgo to land on a
// weekday whatever day the test runs.
const QDate Today = QDate::currentDate();

// 000001 bought sixty days ago and by a weekly plan from forty days ago, paying 0.10 a share thirty days
// ago, 300 shares sold twenty days ago; 999999, which the site does not know, valued from its record.
struct CommandFixture : WindowTestContext {
    CommandFixture()
    {
        context.settings.serviceBaseUrl = server.url();
        // Five values for 000001, one of them carrying a payout of 0.10 a share on the weekday
        // thirty days back; no other fund is served, so a request for 999999 gets the 404.
        serveNetValueScript(server, "000001",
                            {{weekdayAgo(Today, 60), 1.00},
                             {weekdayAgo(Today, 40), 1.10},
                             {weekdayAgo(Today, 30), 1.00, "分红：每份派现金0.1000元"},
                             {weekdayAgo(Today, 20), 1.05},
                             {weekdayAgo(Today, 1), 1.20}});
    }

    bool fill() const
    {
        Database db = database.open();
        LedgerBook book(db);
        const QDate planStart = weekdayAgo(Today, 40);
        // Sets the summary's download time to the start of two days ago, then adds the summary
        // funds, the purchases, the plan and the sale.
        return holdings.database.exec(QStringLiteral("update banben set jijinshuju=?"),
                                      {recordDateTime(Today.addDays(-2).startOfDay())}) &&
               holdings.addFund(QStringLiteral("000001"), QStringLiteral("甲, \"成长\""), 1.15, 20, 5, 1, 2) &&
               holdings.addFund(QStringLiteral("000002"), QStringLiteral("乙"), 1.0, 30, 6, 1, 2) &&
               holdings.addPurchase(int(weekdayAgo(Today, 60).daysTo(Today)), QStringLiteral("000001"),
                                    QStringLiteral("甲, \"成长\""), 1000, 0.15, 0.5, 2.0) &&
               holdings.addPurchase(10, QStringLiteral("999999"), QStringLiteral("=无历史"), 500, 0, 0, 1.0) &&
               book.addPlan({0, QStringLiteral("000001"), QStringLiteral("甲, \"成长\""), 100, PlanFrequency::Weekly,
                             planStart.dayOfWeek(), planStart}) &&
               book.addSale({0, QStringLiteral("000001"), weekdayAgo(Today, 20), 300.0, 0.5});
    }

    int runCommand(const QStringList& arguments)
    {
        // Cleared so that each run's messages are checked on their own.
        errors.clear();
        QTextStream err(&errors);
        return HoldingsCommand::run(arguments, context.settings, err);
    }

    // Initialised after the WindowTestContext base, so the database it refers to already exists.
    HoldingsFixture holdings{database, Today};
    // Any request not registered through serveNetValueScript gets this 404.
    LocalHttpServer server{LocalHttpServer::response(404, "Not Found", "")};
    QString errors;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker rather than as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What the grid's "导出到文件…" writes to the path.
QByteArray exported(ScriptedPrompt& prompt, ResultGrid* grid, const QString& path)
{
    // The queued path is taken as the answer to the save-file prompt that the export action asks.
    prompt.saveFileAnswers.enqueue(path);
    grid->findChild<QAction*>(QStringLiteral("daochuwenjian"))->trigger();
    return fileBytes(path);
}

} // namespace

class HoldingsCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // The command fetches what the window would, tells its progress and the fund it could not have, and
    // writes byte for byte what the window's export writes for both grids.
    void writesWhatTheWindowExports()
    {
        CommandFixture fixture;
        QVERIFY(fixture.fill());
        QTemporaryDir folder;
        const QString holdings = folder.filePath(QStringLiteral("持仓.csv"));
        const QString events = folder.filePath(QStringLiteral("交易.csv"));
        QCOMPARE(fixture.runCommand({"--csv", holdings, "--events", events}), int(HoldingsCommand::Done));
        const QStringList lines = fixture.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The progress lines name each stale fund with its place in the count, 000001 first and
        // then 999999; the fourth line, indented, is the message about 999999, which the server
        // does not know.
        QCOMPARE(lines.mid(0, 2), (QStringList{"正在下载净值历史 1/2：000001", "正在下载净值历史 2/2：999999"}));
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.at(3).startsWith(QStringLiteral("  999999：")), qPrintable(lines.at(3)));

        HoldingsWindow window(fixture.context);
        // The window starts its own fetch of histories; waiting for it to end, for up to 20
        // seconds, lets both grids hold the values the command used.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFetchingHistories(), 20000);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        auto* eventGrid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid2"));
        const QByteArray written = fileBytes(holdings);
        // Byte-for-byte equality, so the command and the window's export must agree on every
        // field, quote and line end.
        QCOMPARE(written, exported(fixture.prompt, grid, folder.filePath(QStringLiteral("窗口持仓.csv"))));
        QCOMPARE(fileBytes(events),
                 exported(fixture.prompt, eventGrid, folder.filePath(QStringLiteral("窗口交易.csv"))));

        // What the files hold: five 000001 lots from history and plan, 999999 from its record (its name
        // kept from running as a formula), the 小计 and the 合计; a sale and a payout.
        const QString text = QString::fromUtf8(written);
        QVERIFY(
            written.startsWith("\xEF\xBB\xBF序号,基金代码,基金名称,购买日期,购买总金额,持有份额,最新净值,净值日期,市值,"
                               "收益,收益率(%),持有天数,年化收益率(%),一年排名,三个月排名,来源,备注\r\n"));
        // The formula-like name is written with a leading apostrophe.
        QVERIFY(text.contains(QStringLiteral(",'=无历史,")));
        // A field holding a comma and quotes is wrapped in quotes, with each inner quote doubled.
        QVERIFY(text.contains(QStringLiteral("\"甲, \"\"成长\"\"\",小计（")));
        QVERIFY(text.contains(QStringLiteral(",,合计（")));
        const QString eventText = QString::fromUtf8(fileBytes(events));
        // The 300-share sale at the unit value 1.0500.
        QVERIFY(eventText.contains(QStringLiteral(",卖出,300.00,1.0500,")));
        QVERIFY(eventText.contains(QStringLiteral(",现金分红,")));
    }

    // Without --events only the view is written; with nothing stale nothing is fetched or said.
    void writesTheViewAloneWithoutFetching()
    {
        CommandFixture fixture;
        // Only a summary entry and no purchase, so the ledger has nothing to fetch.
        QVERIFY(fixture.holdings.addFund(QStringLiteral("000002"), QStringLiteral("乙"), 1.0, 30, 6, 1, 2));
        QTemporaryDir folder;
        const QString holdings = folder.filePath(QStringLiteral("持仓.csv"));
        QCOMPARE(fixture.runCommand({"--csv", holdings}), int(HoldingsCommand::Done));
        QCOMPARE(fixture.errors, QString());
        // Two line ends: the header row and one more.
        QCOMPARE(QString::fromUtf8(fileBytes(holdings)).count(QStringLiteral("\r\n")), 2);
        // No request reached the server, and the folder holds no events file.
        QVERIFY(fixture.server.requestLines().isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("持仓.csv")});
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // Without --csv the command refuses, even when --events is given.
        QTest::newRow("nothing") << QStringList{} << QStringLiteral("要用 --csv 给出写入持仓收益的文件");
        QTest::newRow("events only") << QStringList{"--events", "e.csv"}
                                     << QStringLiteral("要用 --csv 给出写入持仓收益的文件");
        QTest::newRow("unknown") << QStringList{"--csv", "a.csv", "--all"} << QStringLiteral("不认识的参数 --all");
        QTest::newRow("no file") << QStringList{"--csv"} << QStringLiteral("参数 --csv 缺少文件名");
        QTest::newRow("twice") << QStringList{"--csv", "a.csv", "--csv", "b.csv"}
                               << QStringLiteral("参数 --csv 给了两次");
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        CommandFixture fixture;
        QCOMPARE(fixture.runCommand(arguments), int(HoldingsCommand::BadArguments));
        // Each refusal prints its reason, a newline and then the usage text.
        QCOMPARE(fixture.errors, error + QLatin1Char('\n') + HoldingsCommand::usage());
    }

    // A file that cannot be written or a database that cannot be read ends with 1 and says why.
    void failsOnTheFileOrTheDatabase()
    {
        CommandFixture fixture;
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("没有的文件夹/持仓.csv"));
        // A path inside a folder that does not exist fails, with a message naming the path.
        QCOMPARE(fixture.runCommand({"--csv", missing}), int(HoldingsCommand::Failed));
        QVERIFY2(fixture.errors.startsWith(QStringLiteral("文件没有写入：%1\n").arg(missing)),
                 qPrintable(fixture.errors));

        // With a wrong database key the database cannot be read, and the run fails without
        // creating the file.
        fixture.context.settings.databaseKey = QStringLiteral("不是这个密码");
        QCOMPARE(fixture.runCommand({"--csv", folder.filePath(QStringLiteral("持仓.csv"))}),
                 int(HoldingsCommand::Failed));
        QVERIFY(!fixture.errors.isEmpty());
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("持仓.csv"))));
    }
};

// QTEST_MAIN rather than the GUI-less form, since the main test builds a window.
QTEST_MAIN(HoldingsCommandTest)
#include "HoldingsCommandTest.moc"
