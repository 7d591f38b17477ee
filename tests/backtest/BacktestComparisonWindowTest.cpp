#include "BacktestCommand.h"
#include "BacktestFixture.h"
#include "BacktestWindow.h"
#include "CsvReader.h"
#include "WindowTestContext.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

using namespace BacktestFixture;

namespace {

// A window context whose ranking service is the stand-in, with the summary downloaded on 2026-01-05.
struct ComparisonWindowFixture : WindowTestContext {
    LocalHttpServer server;

    ComparisonWindowFixture()
    {
        server.setResponder([](const QByteArray& target) { return RangeService::answer(funds(), target); });
        context.settings.serviceBaseUrl = server.url();
        database.exec(QStringLiteral("update banben set jijinshuju='2026-01-05 18:00:00'"));
    }
};

struct CommandOutcome {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// The command over a database and stand-in service of its own.
CommandOutcome runCommand(const QStringList& arguments)
{
    Service service;
    CommandOutcome outcome;
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(&outcome.err);
    outcome.exitCode = BacktestCommand::run(arguments, service.settings, outStream, errStream);
    outStream.flush();
    errStream.flush();
    outcome.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return outcome;
}

QList<QStringList> csvOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readCsv(QString::fromUtf8(file.readAll().mid(3)));
}

// The stock funds at 1/2 of the one-year rate, as rule4433() sets them.
const QStringList Screen{"--rule", "4433", "--categories", "stock", "--periods", "1y:2"};

void setDates(BacktestWindow& window, const char* fromEdit, const QDate& from, const char* toEdit, const QDate& to)
{
    child<QDateEdit>(window, fromEdit)->setDate(from);
    child<QDateEdit>(window, toEdit)->setDate(to);
}

// Quarterly dates held a year, as the command's --every quarter --hold 1y.
void setQuarterlyYear(BacktestWindow& window)
{
    child<QComboBox>(window, "Combo2")->setCurrentText(QStringLiteral("每季度"));
    child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("1年"));
}

// Trained on 2024-06-28, tested on the two quarters after.
void setComparison(BacktestWindow& window, const QString& vary)
{
    child<QLineEdit>(window, "VaryText")->setText(vary);
    setDates(window, "TrainFrom", Day, "TrainTo", Day);
    setDates(window, "TestFrom", QDate(2024, 9, 28), "TestTo", QDate(2024, 12, 28));
    setQuarterlyYear(window);
}

QStringList gridRow(const ResultGrid* grid, int gridRow)
{
    QStringList texts;
    // Column 0 is the grid's serial number.
    for (int column = 1; column < grid->gridColumnCount(); ++column)
        texts.append(grid->text(gridRow, column));
    return texts;
}

} // namespace

class BacktestComparisonWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // The window ranks the settings as the command's CSV does, and says what the command says of them.
    void comparesAsTheCommandDoes()
    {
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("compared.csv"));
        const CommandOutcome command =
            runCommand(Screen + QStringList{"--train", "2024-06-28..2024-06-28", "--test", "2024-09-28..2024-12-28",
                                            "--every", "quarter", "--hold", "1y", "--vary", "1y:2-3", "--csv", csv});
        QVERIFY2(command.exitCode == BacktestCommand::Done, qPrintable(command.err));
        const QList<QStringList> rows = csvOf(csv);
        QCOMPARE(rows.size(), 3);

        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        setComparison(window, QStringLiteral("1y:2-3"));
        child<QPushButton>(window, "CompareCommand")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.texts().join('\n')));

        QCOMPARE(child<QTabWidget>(window, "Modes")->currentIndex(), 1);
        auto* grid = child<ResultGrid>(window, "SettingsGrid");
        QCOMPARE(grid->gridRowCount(), int(rows.size()));
        QCOMPARE(gridRow(grid, 0), rows.at(0));
        QCOMPARE(gridRow(grid, 1), rows.at(1));
        const QString summary = child<QLabel>(window, "ComparisonLabel")->text();
        for (const QString& prefix : {QStringLiteral("样本内最好的设置，样本外排第 "), QStringLiteral("默认设置 "),
                                      QStringLiteral("样本内与样本外超额的秩相关")}) {
            const auto line = std::find_if(command.out.begin(), command.out.end(),
                                           [&prefix](const QString& text) { return text.startsWith(prefix); });
            QVERIFY2(line != command.out.end(), qPrintable(prefix));
            QVERIFY2(summary.split(QLatin1Char('\n')).contains(*line), qPrintable(summary + " lacks " + *line));
        }

        // A point per setting with both figures, the default setting among them.
        const qsizetype withBoth = std::count_if(rows.begin() + 1, rows.end(), [](const QStringList& row) {
            return !row.at(1).isEmpty() && !row.at(5).isEmpty();
        });
        QVERIFY(withBoth > 0);
        qsizetype points = 0;
        for (QAbstractSeries* series : child<QChartView>(window, "ScatterChart")->chart()->series()) {
            auto* scatter = qobject_cast<QScatterSeries*>(series);
            QVERIFY(scatter);
            points += scatter->count();
        }
        QCOMPARE(points, withBoth);
    }

    // Refused before anything is fetched, in the command's words.
    void refusesBadComparisons_data()
    {
        QTest::addColumn<QDate>("trainFrom");
        QTest::addColumn<QDate>("testFrom");
        QTest::addColumn<QString>("vary");
        QTest::addColumn<QString>("message");
        QTest::newRow("reversed training range") << QDate(2024, 7, 28) << QDate(2024, 9, 28) << "1y:2-3"
                                                 << "--train 的起点 2024-07-28 晚于终点 2024-06-28";
        QTest::newRow("test overlapping the training")
            << Day << Day << "1y:2-3"
            << "--test 的日期与 --train 重叠：样本外检验要用没有用来挑选设置的日期";
        QTest::newRow("unknown period") << Day << QDate(2024, 9, 28) << "5y:2-3"
                                        << "四四三三筛选法没有期间 5y";
        QTest::newRow("impossible denominator") << Day << QDate(2024, 9, 28) << "1y:0.2"
                                                << "1y 的分母 0.2 不可能";
    }
    void refusesBadComparisons()
    {
        QFETCH(QDate, trainFrom);
        QFETCH(QDate, testFrom);
        QFETCH(QString, vary);
        QFETCH(QString, message);
        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        setComparison(window, vary);
        child<QDateEdit>(window, "TrainFrom")->setDate(trainFrom);
        child<QDateEdit>(window, "TestFrom")->setDate(testFrom);
        child<QPushButton>(window, "CompareCommand")->click();
        QVERIFY(!window.isRunning());
        QCOMPARE(fixture.prompt.shown.size(), 1);
        QVERIFY2(fixture.prompt.shown.constFirst().text.contains(message),
                 qPrintable(fixture.prompt.shown.constFirst().text));
        QCOMPARE(fixture.server.requestLines().size(), 0);
    }

    // The followed screen's figures are the command's, its path drawn against the benchmark and the median.
    void followsAsTheCommandDoes()
    {
        const CommandOutcome command =
            runCommand(Screen + QStringList{"--from", "2024-06-28", "--to", "2024-12-28", "--every", "quarter",
                                            "--hold", "1y", "--follow", "--benchmark", "000010", "--fees", "1,2"});
        QVERIFY2(command.exitCode == BacktestCommand::Done, qPrintable(command.err));

        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        child<QTabWidget>(window, "Modes")->setCurrentIndex(2);
        QVERIFY(child<QRadioButton>(window, "Option2")->isChecked());
        setDates(window, "DTPicker2", Day, "DTPicker3", QDate(2024, 12, 28));
        setQuarterlyYear(window);
        QCOMPARE(child<QDoubleSpinBox>(window, "PurchaseFee")->value(), 0.15);
        QCOMPARE(child<QDoubleSpinBox>(window, "RedemptionFee")->value(), 0.5);
        child<QDoubleSpinBox>(window, "PurchaseFee")->setValue(1);
        child<QDoubleSpinBox>(window, "RedemptionFee")->setValue(2);
        child<QLineEdit>(window, "BenchmarkCode")->setText(QStringLiteral("000010"));
        child<QPushButton>(window, "FollowCommand")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.texts().join('\n')));

        QCOMPARE(child<QLabel>(window, "FollowLabel")->text(), command.out.value(0));
        // Above the tabs, so the path is read with it.
        QCOMPARE(child<QLabel>(window, "Label2")->text(), SurvivorshipNote);
        QVERIFY(!child<QLabel>(window, "Label2")->isHidden());
        const QList<QAbstractSeries*> lines = child<QChartView>(window, "PathChart")->chart()->series();
        QCOMPARE(lines.size(), 3);
        // Three dates and the end of the last spacing.
        for (QAbstractSeries* line : lines)
            QCOMPARE(qobject_cast<QLineSeries*>(line)->count(), 4);
    }

    // A benchmark the service does not list is told as the command tells it.
    void refusesAnUnlistedBenchmark()
    {
        const QStringList following =
            Screen + QStringList{"--from",  "2024-06-28", "--to", "2024-12-28", "--every",
                                 "quarter", "--hold",     "1y",   "--follow",   "--benchmark"};
        const CommandOutcome command = runCommand(following + QStringList{"999999"});
        QCOMPARE(command.exitCode, int(BacktestCommand::BadArguments));

        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        child<QTabWidget>(window, "Modes")->setCurrentIndex(2);
        setDates(window, "DTPicker2", Day, "DTPicker3", QDate(2024, 12, 28));
        setQuarterlyYear(window);
        child<QLineEdit>(window, "BenchmarkCode")->setText(QStringLiteral("999999"));
        child<QPushButton>(window, "FollowCommand")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QCOMPARE(fixture.prompt.texts(), QStringList{command.err.trimmed()});
        QVERIFY(child<QLabel>(window, "FollowLabel")->text().isEmpty());
    }
};

QTEST_MAIN(BacktestComparisonWindowTest)
#include "BacktestComparisonWindowTest.moc"
