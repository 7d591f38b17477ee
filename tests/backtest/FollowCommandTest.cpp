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

    void refusesABenchmarkTheServiceDoesNotList()
    {
        Service service;
        QStringList arguments = Following;
        arguments[arguments.indexOf(QStringLiteral("000010"))] = QStringLiteral("999999");
        const CommandOutcome outcome = runBacktestCommand(arguments, service.settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::BadArguments));
        QVERIFY2(outcome.err.contains(QStringLiteral("没有基金 999999")), qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(FollowCommandTest)
#include "FollowCommandTest.moc"
