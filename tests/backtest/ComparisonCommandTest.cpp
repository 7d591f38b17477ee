/*
 * Runs the backtest command in the test's own process against a fresh Service, with training and
 * test ranges that compare settings. The data-driven test feeds each bad argument list and expects
 * BadArguments, a message on err, nothing on out, and no request or stored range. The other two
 * run a --vary comparison into a CSV file. Each row's setting is then run alone through --periods
 * or --weights, and the same row must come back without new requests, read from the ranges the
 * first run stored.
 */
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

QList<QStringList> csvOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skips three leading bytes, the length of a UTF-8 byte order mark, before parsing. A file
    // that cannot be opened gives no rows.
    return readCsv(QString::fromUtf8(file.readAll().mid(3)));
}

// The stock funds at 1/2 of the one-year rate, trained on 2024-06-28 and tested on the two quarters after.
const QStringList Comparing{"--rule",       "4433",
                            "--categories", "stock",
                            "--periods",    "1y:2",
                            "--train",      "2024-06-28..2024-06-28",
                            "--test",       "2024-09-28..2024-12-28",
                            "--every",      "quarter",
                            "--hold",       "1y"};

QStringList with(QStringList arguments, const QString& option, const QString& value)
{
    // If the option is present, the value after it is replaced; otherwise the pair is appended.
    // For example, "--train" is replaced in Comparing, while "--vary" is added.
    const qsizetype at = arguments.indexOf(option);
    if (at >= 0)
        arguments[at + 1] = value;
    else
        arguments << option << value;
    return arguments;
}

} // namespace

class ComparisonCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // Refused before anything is fetched or stored.
    void refusesBadComparisons_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("reversed training range")
            << with(Comparing, "--train", "2024-06-28..2024-03-28") << "--train 的起点 2024-06-28 晚于终点 2024-03-28";
        QTest::newRow("training range of one date")
            << with(Comparing, "--train", "2024-06-28") << "--train 的写法是 YYYY-MM-DD..YYYY-MM-DD";
        QTest::newRow("test overlapping the training")
            << with(Comparing, "--test", "2024-03-28..2024-06-28") << "--test 的日期与 --train 重叠";
        // mid(0, 8) keeps --rule, --categories, --periods and --train with their values and drops
        // the rest, including --test.
        QTest::newRow("no test") << Comparing.mid(0, 8) + QStringList{"--every", "quarter", "--hold", "1y"}
                                 << "要同时给出 --train 和 --test";
        QTest::newRow("with --date") << with(Comparing, "--date", "2024-06-28") << "不用 --date";
        QTest::newRow("unknown period") << with(Comparing, "--vary", "5y:2-3") << "四四三三筛选法没有期间 5y";
        QTest::newRow("impossible denominator") << with(Comparing, "--vary", "1y:0.2") << "1y 的分母 0.2 不可能";
        // Four periods with 10 values each and one with 2 give 10·10·10·10·2 = 20000 settings.
        QTest::newRow("over ten thousand")
            << with(Comparing, "--vary", "2y:1-10,1y:1-10,6m:1-10,3m:1-10,1m:1-2") << "给出的设置超过 10000 个";
        // mid(6) drops --rule, --categories and --periods and keeps everything from --train on.
        QTest::newRow("bad weights") << QStringList{"--rule", "weighted", "--weights", "xiapu:1"} + Comparing.mid(6)
                                     << "--weights 的写法";
        // The year after 2025-12-28 ends after the latest data of 2026-01-05: no date remains.
        QTest::newRow("test without dates")
            << with(Comparing, "--test", "2025-12-28..2025-12-31") << "--test：从 2025-12-28 到 2025-12-31 没有";
    }
    void refusesBadComparisons()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // A fresh Service for each row, so the request and range counts belong to this run alone.
        Service service;
        const CommandOutcome outcome = runBacktestCommand(arguments, service.settings);
        QCOMPARE(outcome.exitCode, int(BacktestCommand::BadArguments));
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
        QCOMPARE(service.server.requestLines().size(), 0);
        QCOMPARE(service.storedRanges(), 0);
    }

    // The figures of the fixture's series worked out by hand: on 2024-06-28 A and B (excess 3, one hit in
    // two); on the two dates after, A, B and C (excess -1, one hit in three); no fund moves from a date to
    // the next, so 1 stays 1.
    void writesOneRowPerSettingThatReRunsAlone()
    {
        Service service;
        QTemporaryDir folder;
        const QString compared = folder.filePath(QStringLiteral("compared.csv"));
        const CommandOutcome outcome =
            runBacktestCommand(with(with(Comparing, "--vary", "1y:2-3"), "--csv", compared), service.settings);
        QVERIFY2(outcome.exitCode == BacktestCommand::Done, qPrintable(outcome.err));
        QVERIFY2(outcome.out.contains(QStringLiteral("\n样本内最好的设置，样本外排第 ")), qPrintable(outcome.out));
        QVERIFY2(outcome.out.contains(QStringLiteral("\n默认设置 1y:2：样本内排第 ")), qPrintable(outcome.out));
        const QList<QStringList> rows = csvOf(compared);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.constFirst().join(QLatin1Char(',')),
                 QStringLiteral("设置,样本内超额(%),样本内正超额占比(%),样本内胜率(%),样本内增长,样本外超额(%),"
                                "样本外正超额占比(%),样本外胜率(%),样本外增长"));
        const auto row = std::find_if(rows.begin() + 1, rows.end(),
                                      [](const QStringList& cells) { return cells.constFirst() == "1y:2"; });
        QVERIFY(row != rows.end());
        // In sample: excess 3 on its one date, so 100% positive and a hit rate of 1 in 2. Out of
        // sample: excess -1 on both dates, so 0% positive and 1 in 3. Growth stays 1.0000
        // throughout.
        QCOMPARE(*row, (QStringList{"1y:2", "3.0000", "100.0000", "50.0000", "1.0000", "-1.0000", "0.0000", "33.3333",
                                    "1.0000"}));
        // The reruns below must not add to this count.
        const qsizetype requests = service.server.requestLines().size();

        // Every row on its own, with its setting as --periods takes it: the same figures, from the stored
        // ranges.
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QString alone = folder.filePath(QStringLiteral("alone%1.csv").arg(r));
            const CommandOutcome again = runBacktestCommand(
                with(with(Comparing, "--periods", rows.at(r).constFirst()), "--csv", alone), service.settings);
            QVERIFY2(again.exitCode == BacktestCommand::Done, qPrintable(again.err));
            const QList<QStringList> own = csvOf(alone);
            QCOMPARE(own.size(), 2);
            QCOMPARE(own.at(1), rows.at(r));
        }
        QCOMPARE(service.server.requestLines().size(), requests);
    }

    // The weighted rule's row names its top and weights as --weights takes them.
    void weightedRowReRunsAlone()
    {
        Service service;
        QTemporaryDir folder;
        const QString compared = folder.filePath(QStringLiteral("compared.csv"));
        const QStringList weighted = QStringList{"--rule", "weighted", "--weights", "yinian:1", "--top", "3"} +
                                     Comparing.mid(6) + QStringList{"--vary", "top:2,4;sanyue:0,1", "--csv", compared};
        const CommandOutcome outcome = runBacktestCommand(weighted, service.settings);
        QVERIFY2(outcome.exitCode == BacktestCommand::Done, qPrintable(outcome.err));
        const QList<QStringList> rows = csvOf(compared);
        // Four varied settings and the base one.
        QCOMPARE(rows.size(), 6);
        const QStringList& last = rows.constLast();
        const QString alone = folder.filePath(QStringLiteral("alone.csv"));
        QVERIFY2(last.constFirst().startsWith(QStringLiteral("top:")), qPrintable(last.constFirst()));
        // The last row's name is passed straight to --weights, to show it takes that form.
        const QStringList again = QStringList{"--rule", "weighted", "--weights", last.constFirst()} + Comparing.mid(6) +
                                  QStringList{"--csv", alone};
        const CommandOutcome rerun = runBacktestCommand(again, service.settings);
        QVERIFY2(rerun.exitCode == BacktestCommand::Done, qPrintable(rerun.err));
        // value(1) is empty if the rerun wrote no data row, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(csvOf(alone).value(1), last);
    }
};

// No widgets are involved, so no QApplication is needed.
QTEST_GUILESS_MAIN(ComparisonCommandTest)
#include "ComparisonCommandTest.moc"
