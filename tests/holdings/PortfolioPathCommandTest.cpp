/*
 * Runs the holdings command on the hand-made week from PortfolioPathCase and checks three things:
 * the CSV it writes, the benchmark it remembers in the settings, and the message
 * HoldingsCommand::parse gives for each malformed argument list. Each test builds its own
 * StoredCase, fills the database through PortfolioPathCase::storeWeek, then calls run(). run()
 * hands the settings and a text stream to HoldingsCommand::run, and the stream collects the
 * errors. The settings point at a local server that answers every request with 404, so the path
 * can only come from the stored histories. The expected lines repeat the figures worked out by
 * hand in PortfolioPathTest, rounded to two decimals.
 */
#include "HoldingsCommand.h"
#include "LocalHttpServer.h"
#include "PathBenchmark.h"
#include "PortfolioPathCase.h"

#include <QFile>
#include <QTest>
#include <QTextStream>

namespace {

// The hand-made week of PortfolioPathCase stored in a database.
struct StoredCase {
    // Points the service at the 404-only server; nothing can be fetched, so a benchmark without a
    // stored history has no other source.
    StoredCase() { settings.serviceBaseUrl = server.url(); }

    // Stores the three purchases, the sale and the histories of both 000001 and the benchmark
    // 510300.
    bool fill() const { return PortfolioPathCase::storeWeek(database); }

    // Clears the earlier run's messages first, so the errors shown on a failure belong to this run
    // only.
    int run(const QStringList& arguments)
    {
        errors.clear();
        QTextStream err(&errors);
        return HoldingsCommand::run(arguments, settings, err);
    }

    // Strips any U+FEFF byte order mark so the first line compares equal to Header; a file that
    // cannot be opened gives one marker line instead of an empty list.
    QString written() const
    {
        QFile file(csvPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF))
                                              : QStringLiteral("<unreadable>");
    }

    // The settings and csvPath are both built from the database in their initialisers, so the
    // database must stay declared first.
    TestDatabase database;
    Settings settings = database.settings();
    LocalHttpServer server{LocalHttpServer::response(404, "Not Found", "")};
    QString csvPath = database.folder() + QStringLiteral("path.csv");
    QString errors;
};

// Seven columns; when no benchmark is given the last one is written empty, but its comma stays.
const QString Header = QStringLiteral("日期,市值,投入本金,现金分红,累计收益,时间加权收益(%),基准收益(%)");

} // namespace

class PortfolioPathCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // The "days between" row expects the 6th, 7th and 8th lines unchanged from the whole path
    // (all.mid(2, 3)): a range trims the rows but does not rebase growth or benchmark to its first
    // day.
    void writesThePathOfTheHandComputation_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        // The points worked out by hand in PortfolioPathTest: growth 0.99, × 2189 / 2090, × 2587 / 2189,
        // × 1987.5 / 2388, × 1.05, × 2149.2 / 2104.5 gives -1.00, 3.69, 22.54, 1.99, 7.09 and 9.36 %; the
        // benchmark 1, 1.1, 1.1, 1.1, 1.2705 and 1.331.
        const QStringList all{
            QStringLiteral("2024-03-04,990.00,1000.00,0.00,-10.00,-1.00,0.00"),
            QStringLiteral("2024-03-05,2189.00,2100.00,0.00,89.00,3.69,10.00"),
            QStringLiteral("2024-03-06,2388.00,2100.00,199.00,487.00,22.54,10.00"),
            QStringLiteral("2024-03-07,1490.00,1602.50,199.00,86.50,1.99,10.00"),
            QStringLiteral("2024-03-08,1564.50,1602.50,199.00,161.00,7.09,27.05"),
            QStringLiteral("2024-03-11,2149.20,2142.50,199.00,205.70,9.36,33.10"),
        };
        QTest::newRow("whole path") << QStringList{QStringLiteral("--benchmark"), PortfolioPathCase::BenchmarkCode}
                                    << all;
        QTest::newRow("days between") << QStringList{QStringLiteral("--benchmark"), PortfolioPathCase::BenchmarkCode,
                                                     QStringLiteral("--from"),      QStringLiteral("2024-03-06"),
                                                     QStringLiteral("--to"),        QStringLiteral("2024-03-08")}
                                      << all.mid(2, 3);
        // Keeps everything up to and including the last comma, so
        // "2024-03-04,990.00,1000.00,0.00,-10.00,-1.00,0.00" becomes
        // "2024-03-04,990.00,1000.00,0.00,-10.00,-1.00,".
        QStringList withoutBenchmark;
        for (const QString& line : all)
            withoutBenchmark.append(line.left(line.lastIndexOf(QLatin1Char(',')) + 1));
        QTest::newRow("no benchmark") << QStringList() << withoutBenchmark;
    }

    // Each row's arguments follow "--history --csv <path>". Lines end in CRLF; SkipEmptyParts
    // drops the empty piece after the final line break.
    void writesThePathOfTheHandComputation()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        StoredCase stored;
        QVERIFY(stored.fill());
        const int exitCode =
            stored.run(QStringList{QStringLiteral("--history"), QStringLiteral("--csv"), stored.csvPath} + arguments);
        QVERIFY2(exitCode == HoldingsCommand::Done, qPrintable(stored.errors));
        QCOMPARE(stored.written().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), QStringList{Header} + lines);
    }

    // A run without --benchmark still fills the benchmark column once a benchmark has been
    // remembered: the last line ends in 33.10, the benchmark's 1.331 as a percentage.
    void remembersTheBenchmark()
    {
        StoredCase stored;
        QVERIFY(stored.fill());
        QCOMPARE(rememberedBenchmark(stored.settings), QString());
        const QStringList arguments{QStringLiteral("--history"), QStringLiteral("--csv"), stored.csvPath};
        QCOMPARE(stored.run(arguments + QStringList{QStringLiteral("--benchmark"), PortfolioPathCase::BenchmarkCode}),
                 int(HoldingsCommand::Done));
        QCOMPARE(rememberedBenchmark(stored.settings), PortfolioPathCase::BenchmarkCode);
        QCOMPARE(stored.run(arguments), int(HoldingsCommand::Done));
        QVERIFY(stored.written().endsWith(QStringLiteral(",9.36,33.10\r\n")));
    }

    // Each row pairs a misuse with its exact message. An empty string after --to counts as a
    // missing date, and a code containing "/" or ".." is not a fund code.
    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        const QString history = QStringLiteral("--history");
        const QString csv = QStringLiteral("--csv");
        const QString file = QStringLiteral("a.csv");
        QTest::newRow("benchmark without history")
            << QStringList{csv, file, QStringLiteral("--benchmark"), QStringLiteral("510300")}
            << QStringLiteral("--benchmark、--from 和 --to 只和 --history 一起用");
        QTest::newRow("events with history") << QStringList{history, csv, file, QStringLiteral("--events"), file}
                                             << QStringLiteral("--events 不能和 --history 一起用");
        QTest::newRow("no date") << QStringList{history, csv, file, QStringLiteral("--from"), QStringLiteral("3月")}
                                 << QStringLiteral("“3月”不是日期（yyyy-MM-dd）");
        QTest::newRow("dates the wrong way round") << QStringList{history,
                                                                  csv,
                                                                  file,
                                                                  QStringLiteral("--from"),
                                                                  QStringLiteral("2024-03-08"),
                                                                  QStringLiteral("--to"),
                                                                  QStringLiteral("2024-03-06")}
                                                   << QStringLiteral("--from 的日期晚于 --to 的日期");
        QTest::newRow("no code") << QStringList{history, csv, file, QStringLiteral("--benchmark"),
                                                QStringLiteral("51/../1")}
                                 << QStringLiteral("“51/../1”不是基金代码");
        QTest::newRow("benchmark without its code") << QStringList{history, csv, file, QStringLiteral("--benchmark")}
                                                    << QStringLiteral("参数 --benchmark 缺少基金代码");
        QTest::newRow("to without its date") << QStringList{history, QStringLiteral("--to"), QString(), csv, file}
                                             << QStringLiteral("参数 --to 缺少日期");
        QTest::newRow("history twice") << QStringList{history, history, csv, file}
                                       << QStringLiteral("参数 --history 给了两次");
    }

    // Only the parser is exercised here; no database or file is touched.
    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QCOMPARE(HoldingsCommand::parse(arguments).error, error);
    }

    // 000999 has no stored history, and the server refuses every fetch, so the run fails. The
    // failure writes no file and leaves the remembered benchmark empty.
    void benchmarkWithoutHistoryFails()
    {
        StoredCase stored;
        QVERIFY(stored.fill());
        const int exitCode = stored.run({QStringLiteral("--history"), QStringLiteral("--csv"), stored.csvPath,
                                         QStringLiteral("--benchmark"), QStringLiteral("000999")});
        QCOMPARE(exitCode, int(HoldingsCommand::Failed));
        QVERIFY2(stored.errors.contains(QStringLiteral("基准 000999 没有净值历史")), qPrintable(stored.errors));
        QVERIFY(!QFile::exists(stored.csvPath));
        QCOMPARE(rememberedBenchmark(stored.settings), QString());
    }
};

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(PortfolioPathCommandTest)
#include "PortfolioPathCommandTest.moc"
