#include "BacktestCommand.h"
#include "BacktestFixture.h"
#include "CommandOutcome.h"
#include "CsvReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace BacktestFixture;

namespace {

// The stock funds at 1/2 of the one-year rate, followed quarterly against the bond fund J.
const QStringList Following{"--rule", "4433",       "--categories", "stock",       "--periods", "1y:2",
                            "--from", "2024-06-28", "--to",         "2024-12-28",  "--every",   "quarter",
                            "--hold", "1y",         "--follow",     "--benchmark", "000010"};

// The plan of Following, as the command makes it.
BacktestPlan followingPlan()
{
    return planSeries(QDate(2024, 6, 28), QDate(2024, 12, 28), Spacing::Quarter, HoldPeriod::OneYear,
                      QDate::currentDate(), QDate(2026, 1, 5));
}

// The rows of the stored ranges and of their returns.
QList<int> storedRows(const Service& service)
{
    return {service.storedRanges(),
            service.database.query(QStringLiteral("select count(*) from qujianb")).value(0, 0).toInt()};
}

// The cases of a benchmark the service lists or not, with the ranges to fetch or stored before.
void benchmarkCases()
{
    QTest::addColumn<QString>("benchmark");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("listed");
    QTest::newRow("listed") << "000010" << false << true;
    QTest::newRow("listed, typed with blanks") << " 000010 " << false << true;
    QTest::newRow("not listed") << "999999" << false << false;
    QTest::newRow("not listed, typed with blanks") << " 999999 " << false << false;
    QTest::newRow("not listed, ranges stored before") << "999999" << true << false;
}

const QString NotListed = QStringLiteral("排行服务的回答里没有基金 999999，它不能作为基准。");

} // namespace

class FollowCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void refusesBadFollowing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QStringList oneDate = Following.mid(0, 6) +
                              QStringList{"--date", "2024-06-28", "--hold", "1y", "--follow", "--benchmark", "000010"};
        QTest::newRow("one date") << oneDate << "跟随要用 --from、--to 和 --every";
        QTest::newRow("no benchmark") << Following.mid(0, 15) << "跟随要用 --benchmark";
        QTest::newRow("bad fees") << Following + QStringList{"--fees", "0.15"} << "--fees 的写法";
        QTest::newRow("fee of 100 %") << Following + QStringList{"--fees", "100,0.5"} << "--fees 的写法";
        QTest::newRow("fees without following")
            << Following.mid(0, 14) + QStringList{"--fees", "0.15,0.5"} << "只用于 --follow";
        QTest::newRow("with a comparison")
            << Following + QStringList{"--train", "2023-06-28..2023-12-28"} << "--follow 不和 --train";
    }
    void refusesBadFollowing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        Service service;
        const CommandOutcome outcome = runBacktestCommand(arguments, service.settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::BadArguments));
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        QCOMPARE(service.server.requestLines().size(), 0);
        QCOMPARE(service.storedRanges(), 0);
    }

    // A, B on 2024-06-28, then A, B, C on the two dates after (G started on 2024-09-01): nothing moves until
    // 2025-06-28, so the path is the fees alone, and J does not move either. Nothing left the picks, so
    // nothing pays for C: the funds kept are not traded to make room for it.
    void writesOneRowPerDate()
    {
        Service service;
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("follow.csv"));
        const CommandOutcome outcome =
            runBacktestCommand(Following + QStringList{"--fees", "1,2", "--csv", csv}, service.settings);
        QVERIFY2(outcome.exitCode == BacktestCommand::Done, qPrintable(outcome.err));
        QVERIFY2(outcome.out.contains(SurvivorshipNote), qPrintable(outcome.out));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QStringList> rows = readCsv(QString::fromUtf8(file.readAll().mid(3)));
        QCOMPARE(rows.size(), 5);
        // 1 buys A and B at a 1 % fee.
        QCOMPARE(rows.at(1).mid(0, 7), (QStringList{"2024-06-28", "2", "2", "0", "100.0000", "0.010000", "0.990000"}));
        QCOMPARE(rows.at(2).mid(0, 7), (QStringList{"2024-09-28", "2", "0", "0", "0.0000", "0.000000", "0.990000"}));
        QCOMPARE(rows.at(2).at(7), QStringLiteral("1.000000"));
        QCOMPARE(rows.constLast().at(0), QStringLiteral("2025-03-28"));
    }

    // The first answer fetched settles whether the service lists the benchmark, before any range is stored:
    // a code it does not list leaves the database as it was. With every range stored before, the stored
    // ranges settle it and nothing is fetched.
    void refusesABenchmarkTheServiceDoesNotList_data() { benchmarkCases(); }
    void refusesABenchmarkTheServiceDoesNotList()
    {
        QFETCH(QString, benchmark);
        QFETCH(bool, storedBefore);
        QFETCH(bool, listed);
        Service service;
        if (storedBefore)
            QCOMPARE(runBacktestCommand(Following, service.settings).exitCode, int(BacktestCommand::Done));
        const QList<int> before = storedRows(service);
        const qsizetype requests = service.server.requestLines().size();
        QStringList arguments = Following;
        arguments[arguments.indexOf(QStringLiteral("000010"))] = benchmark;
        const CommandOutcome outcome = runBacktestCommand(arguments, service.settings);
        if (!listed) {
            QCOMPARE(outcome.exitCode, int(BacktestCommand::BadArguments));
            QCOMPARE(outcome.err, NotListed + QLatin1Char('\n'));
            QVERIFY(outcome.out.isEmpty());
            QCOMPARE(storedRows(service), before);
            // Nothing was fetched over stored ranges; otherwise the first answers ended the fetch, long
            // before the six lists of every range had been asked for.
            if (storedBefore)
                QCOMPARE(service.server.requestLines().size(), requests);
            else
                QVERIFY(service.server.requestLines().size() < followingPlan().ranges().size() * 6);
            return;
        }
        QVERIFY2(outcome.exitCode == BacktestCommand::Done, qPrintable(outcome.err));
        QVERIFY2(outcome.out.startsWith(QStringLiteral("跟随 3 个日期到 2025-03-28")), qPrintable(outcome.out));
        // Every range of the plan, each with the twelve funds the service lists.
        const int ranges = int(followingPlan().ranges().size());
        QCOMPARE(storedRows(service), (QList<int>{ranges, ranges * int(funds().size())}));
    }

    // The window's run refuses the same benchmark with the same message, before it stores a range.
    void followRunRefusesABenchmarkTheServiceDoesNotList_data() { benchmarkCases(); }
    void followRunRefusesABenchmarkTheServiceDoesNotList()
    {
        QFETCH(QString, benchmark);
        QFETCH(bool, storedBefore);
        QFETCH(bool, listed);
        Service service;
        if (storedBefore)
            QCOMPARE(runBacktestCommand(Following, service.settings).exitCode, int(BacktestCommand::Done));
        const QList<int> before = storedRows(service);
        BacktestRun run(service.settings);
        QSignalSpy finished(&run, &BacktestRun::finished);
        run.startFollow(rule4433(), followingPlan(), benchmark, FollowFees{}, Spacing::Quarter);
        QVERIFY(!finished.isEmpty() || finished.wait(20000));
        const BacktestResult result = finished.constFirst().constFirst().value<BacktestResult>();
        QVERIFY(!result.fetchFailed);
        if (!listed) {
            QCOMPARE(result.error, NotListed);
            QVERIFY(!result.follow);
            QCOMPARE(storedRows(service), before);
            return;
        }
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(result.follow);
        QCOMPARE(result.follow->path.size(), 4);
        const int ranges = int(followingPlan().ranges().size());
        QCOMPARE(storedRows(service), (QList<int>{ranges, ranges * int(funds().size())}));
    }
};

QTEST_GUILESS_MAIN(FollowCommandTest)
#include "FollowCommandTest.moc"
