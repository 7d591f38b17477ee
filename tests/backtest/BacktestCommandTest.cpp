/*
 * Runs the backtest command through runBacktestCommand against a Service from BacktestFixture,
 * which pairs a test database with a local ranking server. It checks exit codes, the text on out
 * and err, and the CSV it writes. The tests cover rejected arguments, which are caught before any
 * request and followed by the usage text. They also cover one-date and series runs whose figures
 * match the window's run, and a date with no picks. Finally they cover unwritable CSV paths, a
 * server that answers 503, and one that refuses connections, where each failure must map to its
 * own BacktestCommand exit code.
 */
#include "BacktestCommand.h"
#include "BacktestFixture.h"
#include "CommandOutcome.h"
#include "CsvReader.h"
#include "QtMessages.h"
#include "TableText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <unistd.h>

using namespace BacktestFixture;

namespace {} // namespace

class BacktestCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs arguments with a fragment that err must contain. Most rows are valid apart
    // from one option, so the message must name that option.
    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // A valid single date and hold, appended to rows whose fault lies in another option.
        const QStringList oneDate{"--date", "2024-06-28", "--hold", "1y"};
        QTest::newRow("no rule") << oneDate << "--rule 必须是 4433 或 weighted";
        QTest::newRow("unknown option") << QStringList{"--rule", "4433", "--colour", "red"} + oneDate
                                        << "不认识的参数 --colour";
        QTest::newRow("weighted without formula") << QStringList{"--rule", "weighted"} + oneDate << "--formula";
        QTest::newRow("top out of range")
            << QStringList{"--rule", "weighted", "--formula", "一年", "--top", "101"} + oneDate << "1 到 100";
        QTest::newRow("bad period") << QStringList{"--rule", "4433", "--periods", "5y:4"} + oneDate << "--periods";
        // A single --date and a --from/--to/--every series together are refused, since only one of
        // the two may be given.
        QTest::newRow("date and series") << QStringList{"--rule", "4433",       "--from",  "2024-01-01",
                                                        "--to",   "2024-06-30", "--every", "month"} +
                                                oneDate
                                         << "要么给 --date";
        // A series with "week" as its spacing is refused, and the message names --every.
        QTest::newRow("bad spacing") << QStringList{"--rule",     "4433",    "--from", "2024-01-01", "--to",
                                                    "2024-06-30", "--every", "week",   "--hold",     "3m"}
                                     << "--every";
        // "2y" is refused as a hold period, while "1y" and "3m" are accepted in other rows.
        QTest::newRow("bad hold") << QStringList{"--rule", "4433", "--date", "2024-06-28", "--hold", "2y"} << "--hold";
        QTest::newRow("future date") << QStringList{"--rule", "4433", "--date", "2099-01-04", "--hold", "3m"}
                                     << "回测日期 2099-01-04 在今天之后";
        QTest::newRow("unknown formula") << QStringList{"--rule", "weighted", "--formula", "没有这个"} + oneDate
                                         << "没有名为 没有这个 的公式";
        // A ratio of 1y:0 and a non-numeric ratio are both refused as bad --periods.
        QTest::newRow("denominator 0") << QStringList{"--rule", "4433", "--periods", "1y:0"} + oneDate << "--periods";
        QTest::newRow("denominator not a number")
            << QStringList{"--rule", "4433", "--periods", "1y:abc"} + oneDate << "--periods";
        QTest::newRow("no category") << QStringList{"--rule", "4433", "--categories", ","} + oneDate << "--categories";
        // Each string is refused for a different reason: slashes, dots, trailing text, an unpadded
        // month, and a day that the month does not have.
        for (const char* date : {"2023/06/30", "2023.06.30", "2023-06-30x", "2023-6-30", "2023-02-30"}) {
            QTest::addRow("date %s", date) << QStringList{"--rule", "4433", "--date", date, "--hold", "3m"}
                                           << "--date 必须是 YYYY-MM-DD 格式的日期";
        }
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        Service service;
        const CommandOutcome outcome = runBacktestCommand(arguments, service.settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::BadArguments));
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        // Every refusal ends with the usage text, after the specific message.
        QVERIFY2(outcome.err.endsWith(BacktestCommand::usage()), qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
        // Arguments are checked before anything is fetched, so the server sees no request at all.
        QCOMPARE(service.server.requestLines().size(), 0);
    }

    // The command prints and writes the figures the window's run brings for the same date.
    void givesTheFiguresOfTheWindowsRun()
    {
        Service service;
        // Adds a formula whose one-year weight is 1, so picks rank by one-year return alone.
        QVERIFY(service.database.exec(QStringLiteral("insert into quanzhongcan (code, yinianrate, xiapu, leibie) "
                                                     "values ('一年', 1, 5, 1)")));
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("picks.csv"));
        const CommandOutcome outcome = runBacktestCommand({"--rule", "weighted", "--formula", "一年", "--top", "3",
                                                           "--date", "2024-06-28", "--hold", "1y", "--csv", csv},
                                                          service.settings);
        QVERIFY2(outcome.exitCode == BacktestCommand::Done, qPrintable(outcome.err));

        // The same rule and date run as the window would run them, so the command's line can be
        // compared with the window's own figures.
        const BacktestResult window =
            service.run(weightedRule(), planOneDate(Day, HoldPeriod::OneYear, QDate::currentDate(), QDate(2026, 1, 5)));
        QVERIFY(window.error.isEmpty());
        QCOMPARE(outcome.out, BacktestCommand::dateLine(window.outcomes.constFirst()) + QLatin1Char('\n'));
        // Three picks with returns 10, 4 and 3 average 5.67. Their category medians 4, 4 and 5
        // average 4.33, and 5.67 − 4.33 gives the 1.33 excess. Only the first pick (10 over 4)
        // beats its median, which gives the 33.33% win rate.
        QVERIFY2(
            outcome.out.contains(QStringLiteral("入选 3  入选均值 5.67%  同类中位数 4.33%  超额 1.33%  胜率 33.33%")),
            qPrintable(outcome.out));

        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A UTF-8 byte order mark, which is skipped by mid(3) before parsing.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = readCsv(QString::fromUtf8(bytes.mid(3)));
        // A header and one row per pick, for the three picks asked for with --top.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.constFirst().join(QLatin1Char(',')),
                 QStringLiteral("日期,基金代码,基金名称,类别,持有期起,持有期止,持有期收益(%),同类中位数(%),"
                                "超额收益(%),同类百分位(%)"));
        QCOMPARE(rows.at(1), (QStringList{"2024-06-28", "000001", "基金000001", "股票基金", "2024-06-28", "2025-06-28",
                                          "10.0000", "4.0000", "6.0000", "83.3333"}));
        // A pick alone with a return in its category has no percentile.
        QCOMPARE(rows.at(3).mid(6), (QStringList{"3.0000", "5.0000", "-2.0000", "0.0000"}));
    }

    void seriesPrintsASummaryAndFailedFetchExitsWith3()
    {
        Service service;
        // Quarterly dates over the range, four in all, each held for a year.
        const QStringList series{"--rule",     "4433", "--periods",  "1y:2",    "--categories", "stock",  "--from",
                                 "2024-06-28", "--to", "2025-03-28", "--every", "quarter",      "--hold", "1y"};
        const CommandOutcome outcome = runBacktestCommand(series, service.settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::Done));
        const QStringList lines = outcome.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line for each of the three dates that could be held, plus the summary. The summary
        // says one date was left out because its hold runs past the latest data.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.constLast().startsWith(
                     QStringLiteral("共 3 个日期（1 个因持有期超出最新数据而略去）  平均超额 0.33%  "
                                    "超额为正的日期 33.33%  平均胜率 38.89%  "
                                    "最差 2024-09-28  最好 2024-06-28")),
                 qPrintable(lines.constLast()));

        // Answers every request with 503, so the run cannot download rankings and must end with
        // FetchFailed.
        LocalHttpServer failing(LocalHttpServer::response(503, "Service Unavailable", "busy"));
        Settings settings = service.settings;
        settings.serviceBaseUrl = failing.url();
        QStringList otherDates = series;
        otherDates[otherDates.indexOf(QStringLiteral("2025-03-28"))] = QStringLiteral("2025-06-28");
        otherDates[otherDates.indexOf(QStringLiteral("2024-06-28"))] = QStringLiteral("2024-07-31");
        const CommandOutcome failed = runBacktestCommand(otherDates, settings);
        QCOMPARE(failed.exitCode, int(BacktestCommand::FetchFailed));
        QVERIFY2(failed.err.contains(QStringLiteral("不能从排行服务下载")), qPrintable(failed.err));
    }

    // A date that picked nothing says why at the end of its line.
    void dateWithoutPicksSaysWhy()
    {
        Service service;
        // The money category has no funds in the test data, so the date picks nothing but the run
        // still ends as Done.
        const CommandOutcome outcome = runBacktestCommand(
            {"--rule", "4433", "--categories", "money", "--date", "2024-06-28", "--hold", "1y"}, service.settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::Done));
        QCOMPARE(outcome.out.count(QLatin1Char('\n')), 1);
        QVERIFY2(outcome.out.contains(QStringLiteral("入选 0")), qPrintable(outcome.out));
        QVERIFY2(
            outcome.out.trimmed().endsWith(QStringLiteral("  回测日期 2024-06-28 所选的类别（货币基金）中没有基金。")),
            qPrintable(outcome.out));
    }

    // A category the summary does not know (a damaged range record) is named as such, not read past the names.
    void pickOfAnUnknownCategory()
    {
        DateOutcome outcome;
        outcome.date = Day;
        BacktestPick pick;
        pick.code = QStringLiteral("000001");
        // A category number outside the names the summary knows, written as its unknown label
        // instead of indexing past the list.
        pick.leibie = 9;
        outcome.picks.append(pick);
        const QList<QStringList> rows = BacktestCommand::csvRows({outcome});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).at(3), QStringLiteral("未知"));
    }

    // Which file, and why, in the user's words; the earlier run's lines are printed all the same.
    void unwritableCsvIsNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "gone/picks.csv"
                                        << "文件夹 %1/gone 不存在。";
        QTest::newRow("a folder's name") << "picks.csv"
                                         << "这是一个文件夹，不能写成文件。";
        QTest::newRow("folder without write permission") << "locked/picks.csv"
                                                         << "没有写入权限。";
    }
    void unwritableCsvIsNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // geteuid() of 0 ignores the folder's permissions, so the "locked" row would succeed and
        // is skipped.
        if (file.startsWith(QStringLiteral("locked")) && geteuid() == 0)
            QSKIP("the superuser writes into any folder");
        Service service;
        QTemporaryDir folder;
        // A folder named like the CSV, so the "a folder's name" row points at a directory.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("picks.csv")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("locked")));
        // Read and search for the owner only, with no write bit.
        QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner));
        const QString csv = folder.filePath(file);
        const CommandOutcome outcome =
            runBacktestCommand({"--rule", "4433", "--periods", "1y:2", "--categories", "stock", "--date", "2024-06-28",
                                "--hold", "1y", "--csv", csv},
                               service.settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::Failed));
        // err holds only the not-written message for that path. The %1 in the reason is replaced
        // by the temporary folder's path.
        QCOMPARE(outcome.err,
                 notWrittenText(csv, reason.replace(QStringLiteral("%1"), folder.path())) + QLatin1Char('\n'));
        // The date's line is still printed before the CSV fails.
        QCOMPARE(outcome.out.count(QLatin1Char('\n')), 1);
    }

    // The other requests under way when the first one is refused end quietly: Qt has no second error of
    // any of them to warn about.
    void refusedServiceEndsWithOneMessage()
    {
        Service service;
        // Listening takes a free local port. Closing it afterwards leaves an address where
        // connections are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        Settings settings = service.settings;
        settings.serviceBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        // Collects Qt's own warnings during the run; none are expected beyond the command's
        // message.
        QtMessages messages;
        const CommandOutcome outcome =
            runBacktestCommand({"--rule", "4433", "--date", "2023-06-30", "--hold", "3m"}, settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::FetchFailed));
        QVERIFY2(outcome.err.contains(QStringLiteral("拒绝连接")), qPrintable(outcome.err));
        QVERIFY2(messages.received().isEmpty(), qPrintable(messages.text()));
    }
};

QTEST_GUILESS_MAIN(BacktestCommandTest)
#include "BacktestCommandTest.moc"
