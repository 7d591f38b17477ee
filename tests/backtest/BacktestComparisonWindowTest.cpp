/*
 * Compares BacktestWindow's comparison and follow modes with the backtest command run on the same
 * inputs. runCommand runs BacktestCommand::run over its own Service and keeps err and the
 * non-empty lines of out. ComparisonWindowFixture gives the window a local ranking server
 * answering from funds(). The helpers drive the window through child widgets found by object name:
 * date edits, the spacing and hold combos, and one "Vary_" line edit per setting key. The tests
 * check the settings grid, summary, scatter chart, path chart, and the messages of refused inputs
 * and benchmarks against the command's CSV and output.
 */
#include "BacktestCommand.h"
#include "BacktestFixture.h"
#include "BacktestWindow.h"
#include "CsvReader.h"
#include "SettingVariation.h"
#include "WindowTestContext.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHash>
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
    // Answers the window's ranking requests. Its request count shows whether the window fetched
    // anything.
    LocalHttpServer server;

    ComparisonWindowFixture()
    {
        // Each request target is answered by RangeService from the fund list of funds().
        server.setResponder([](const QByteArray& target) { return RangeService::answer(funds(), target); });
        context.settings.serviceBaseUrl = server.url();
        // Records when the summary was downloaded, a value the window reads from the banben table.
        database.exec(QStringLiteral("update banben set jijinshuju='2026-01-05 18:00:00'"));
    }
};

// Unlike the shared CommandOutcome, out here keeps only the non-empty lines of standard output.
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
    // The streams buffer their text, so they are flushed before out is split and before err is
    // read.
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
    // Drops the first three bytes, the UTF-8 byte order mark the command writes. A file that
    // cannot be opened gives no rows.
    return readCsv(QString::fromUtf8(file.readAll().mid(3)));
}

// The stock funds at 1/2 of the one-year rate, as rule4433() sets them.
const QStringList Screen{"--rule", "4433", "--categories", "stock", "--periods", "1y:2"};

// Sets a pair of date edits found by object name.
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

using Rows = QList<SettingVariation::Row>;

// Each setting key has its own line edit, named "Vary_" followed by the key.
QLineEdit* varyEdit(BacktestWindow& window, const QString& key)
{
    return child<QLineEdit>(window, qPrintable(QStringLiteral("Vary_") + key));
}

// Empties the rows of the rule's keys, then types the given ones.
void typeRows(BacktestWindow& window, BacktestRule::Kind kind, const Rows& rows)
{
    // Every key of the rule is emptied first, so a key not given keeps no default or earlier text.
    for (const QString& key : SettingVariation::keysOf(kind))
        varyEdit(window, key)->clear();
    for (const SettingVariation::Row& row : rows)
        QTest::keyClicks(varyEdit(window, row.key), row.values);
}

QString countText(BacktestWindow& window)
{
    return child<QLabel>(window, "VaryCount")->text();
}

// Trained on 2024-06-28, tested on the two quarters after.
void setComparison(BacktestWindow& window, const Rows& rows)
{
    typeRows(window, BacktestRule::Kind::Rule4433, rows);
    setDates(window, "TrainFrom", Day, "TrainTo", Day);
    setDates(window, "TestFrom", QDate(2024, 9, 28), "TestTo", QDate(2024, 12, 28));
    setQuarterlyYear(window);
}

// Returns one grid row as text, shaped like a CSV row of the command, for comparison.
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
        // Varying 1y over 2 and 3 gives two settings. The window's own 1y:2 is one of them, so the
        // CSV has a header and two rows.
        const CommandOutcome command =
            runCommand(Screen + QStringList{"--train", "2024-06-28..2024-06-28", "--test", "2024-09-28..2024-12-28",
                                            "--every", "quarter", "--hold", "1y", "--vary", "1y:2-3", "--csv", csv});
        QVERIFY2(command.exitCode == BacktestCommand::Done, qPrintable(command.err));
        const QList<QStringList> rows = csvOf(csv);
        QCOMPARE(rows.size(), 3);

        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        // The same vary text, dates, spacing and hold as the command above.
        setComparison(window, {{"1y", "2-3"}});
        child<QPushButton>(window, "CompareCommand")->click();
        // The comparison runs asynchronously, so the test polls until the window is idle, for up
        // to twenty seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.texts().join('\n')));

        // Finishing a comparison switches to the comparison tab, index 1.
        QCOMPARE(child<QTabWidget>(window, "Modes")->currentIndex(), 1);
        auto* grid = child<ResultGrid>(window, "SettingsGrid");
        QCOMPARE(grid->gridRowCount(), int(rows.size()));
        QCOMPARE(gridRow(grid, 0), rows.at(0));
        QCOMPARE(gridRow(grid, 1), rows.at(1));
        const QString summary = child<QLabel>(window, "ComparisonLabel")->text();
        // Each line of the command starting with one of these prefixes must appear unchanged among
        // the lines of the window's summary.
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
        QHash<QString, QList<QPointF>> byName;
        // Every series of the chart is a scatter series, and their points together match one point
        // per drawable setting.
        for (QAbstractSeries* series : child<QChartView>(window, "ScatterChart")->chart()->series()) {
            auto* scatter = qobject_cast<QScatterSeries*>(series);
            QVERIFY(scatter);
            points += scatter->count();
            byName.insert(scatter->name(), scatter->points());
        }
        QCOMPARE(points, withBoth);
        // The in-sample best (1y:3) and the default setting (1y:2) are marked, each at its figures.
        QCOMPARE(rows.at(1).at(0), QStringLiteral("1y:3"));
        // Each marked series holds exactly one point, taken from columns 1 and 5 of that setting's
        // CSV row.
        QCOMPARE(byName.value(QStringLiteral("样本内最好的设置")),
                 QList<QPointF>{QPointF(rows.at(1).at(1).toDouble(), rows.at(1).at(5).toDouble())});
        QCOMPARE(byName.value(QStringLiteral("默认设置")),
                 QList<QPointF>{QPointF(rows.at(2).at(1).toDouble(), rows.at(2).at(5).toDouble())});
    }

    // Refused before anything is fetched, in the command's words.
    void refusesBadComparisons_data()
    {
        QTest::addColumn<QDate>("trainFrom");
        QTest::addColumn<QDate>("testFrom");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("message");
        // The training range is set to start and end on Day, so moving its start later reverses
        // it.
        QTest::newRow("reversed training range") << QDate(2024, 7, 28) << QDate(2024, 9, 28) << Rows{{"1y", "2-3"}}
                                                 << "--train 的起点 2024-07-28 晚于终点 2024-06-28";
        // A test range that starts on Day overlaps the training day.
        QTest::newRow("test overlapping the training")
            << Day << Day << Rows{{"1y", "2-3"}}
            << "--test 的日期与 --train 重叠：样本外检验要用没有用来挑选设置的日期";
        QTest::newRow("unknown text") << Day << QDate(2024, 9, 28) << Rows{{"2y", "abc"}} << "2y 的分母 abc 不可能";
        QTest::newRow("another period in a row")
            << Day << QDate(2024, 9, 28) << Rows{{"1y", "2,5y:3"}} << "1y 的值 2,5y:3 里不能有“:”";
        QTest::newRow("impossible denominator")
            << Day << QDate(2024, 9, 28) << Rows{{"1y", "0.2"}} << "1y 的分母 0.2 不可能";
    }
    void refusesBadComparisons()
    {
        QFETCH(QDate, trainFrom);
        QFETCH(QDate, testFrom);
        QFETCH(Rows, rows);
        QFETCH(QString, message);
        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        setComparison(window, rows);
        child<QDateEdit>(window, "TrainFrom")->setDate(trainFrom);
        child<QDateEdit>(window, "TestFrom")->setDate(testFrom);
        child<QPushButton>(window, "CompareCommand")->click();
        // Refused synchronously at the click, so the window never starts running.
        QVERIFY(!window.isRunning());
        QCOMPARE(fixture.prompt.shown.size(), 1);
        QVERIFY2(fixture.prompt.shown.constFirst().text.contains(message),
                 qPrintable(fixture.prompt.shown.constFirst().text));
        // Refused before any request reaches the ranking server.
        QCOMPARE(fixture.server.requestLines().size(), 0);
    }

    // A row per key of the rule chosen, each rule's rows showing its example and keeping what was typed.
    void theRowsFollowTheRule()
    {
        ComparisonWindowFixture fixture;
        // No rule is given, so the window starts on the first rule of Combo1.
        BacktestWindow window(fixture.context, std::nullopt);
        child<QTabWidget>(window, "Modes")->setCurrentIndex(1);
        auto* rules = child<QComboBox>(window, "Combo1");
        QCOMPARE(rules->currentText(), QStringLiteral("四四三三筛选法"));
        const QStringList periods = SettingVariation::keysOf(BacktestRule::Kind::Rule4433);
        const QStringList weights = SettingVariation::keysOf(BacktestRule::Kind::Weighted);
        const auto shownKeys = [&window](const QStringList& keys) {
            QStringList shown;
            for (const QString& key : keys) {
                if (varyEdit(window, key)->isVisibleTo(&window))
                    shown.append(key);
            }
            return shown;
        };
        QCOMPARE(shownKeys(periods), periods);
        QCOMPARE(shownKeys(weights), QStringList());
        // The default rows vary 2y, 1y and 6m over three values each, 3×3×3 = 27 settings.
        QCOMPARE(varyEdit(window, "2y")->text(), QStringLiteral("3-5"));
        QCOMPARE(varyEdit(window, "1y")->text(), QStringLiteral("3-5"));
        QCOMPARE(varyEdit(window, "6m")->text(), QStringLiteral("2-4"));
        QVERIFY(varyEdit(window, "3y")->text().isEmpty());
        QCOMPARE(countText(window), QStringLiteral("共 27 个设置"));
        QTest::keyClicks(varyEdit(window, "1w"), QStringLiteral("off,3"));
        // Adding 1w with two values, off and 3, doubles the count to 54.
        QCOMPARE(countText(window), QStringLiteral("共 54 个设置"));

        // The second rule varies top over two values and zhou over three, 2×3 = 6 settings.
        rules->setCurrentIndex(1);
        QCOMPARE(shownKeys(weights), weights);
        QCOMPARE(shownKeys(periods), QStringList());
        QCOMPARE(varyEdit(window, "top")->text(), QStringLiteral("10,20"));
        QCOMPARE(varyEdit(window, "zhou")->text(), QStringLiteral("0,5,15"));
        QCOMPARE(countText(window), QStringLiteral("共 6 个设置"));
        typeRows(window, BacktestRule::Kind::Weighted, {});
        // Nothing varies: the base setting alone.
        QCOMPARE(countText(window), QStringLiteral("共 1 个设置"));

        rules->setCurrentIndex(0);
        QCOMPARE(shownKeys(periods), periods);
        // Switching back shows the 1w text typed earlier, so each rule keeps its own rows.
        QCOMPARE(varyEdit(window, "1w")->text(), QStringLiteral("off,3"));
        QCOMPARE(countText(window), QStringLiteral("共 54 个设置"));
    }

    // As the user types, the label counts the settings the comparison will run (those of the rows, and the
    // window's own setting when the rows do not give it) or says, as the command does, why there are none.
    void theCountFollowsTheRows_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("commandVariation");
        QTest::addColumn<QString>("shown");
        // The window's setting, 1y:2, is none of the rows' settings: it is compared too.
        QTest::newRow("list") << Rows{{"2y", "3,4,6"}} << "2y:3,4,6"
                              << "共 4 个设置";
        // 2y over three values times 1y over two gives six settings. The window's own setting has
        // no 2y and is not among them, so it makes the seventh.
        QTest::newRow("ranges") << Rows{{"2y", "3-5"}, {"1y", "2-3"}} << "2y:3-5,1y:2-3"
                                << "共 7 个设置";
        // "off" for both periods gives the window's setting itself.
        QTest::newRow("off") << Rows{{"2y", "off,4"}, {"6m", "off"}} << "2y:off,4,6m:off"
                             << "共 2 个设置";
        // With 1y switched off and no other key given, a setting has no period left and the label
        // shows the error instead of a count.
        QTest::newRow("no period left") << Rows{{"1y", "off"}} << "1y:off"
                                        << "有的设置一个期间也没有勾选";
        QTest::newRow("unknown text") << Rows{{"2y", "3,abc"}} << "2y:3,abc"
                                      << "2y 的分母 abc 不可能";
        // 10×10×10×10×2 = 20000 settings, over the 10000 limit.
        QTest::newRow("too many settings")
            << Rows{{"2y", "1-10"}, {"1y", "1-10"}, {"6m", "1-10"}, {"3m", "1-10"}, {"1m", "1-2"}}
            << "2y:1-10,1y:1-10,6m:1-10,3m:1-10,1m:1-2"
            << "给出的设置超过 10000 个";
    }
    void theCountFollowsTheRows()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, commandVariation);
        QFETCH(QString, shown);
        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        typeRows(window, BacktestRule::Kind::Rule4433, rows);
        // The label's text comes first, then the same text is compared with what SettingVariation
        // gives for the command's --vary string.
        QVERIFY2(countText(window).contains(shown), qPrintable(countText(window)));
        // The label shows either the error of the command's variation or its settings counted
        // together with the base setting.
        const SettingVariation::Settings command = SettingVariation::vary(rule4433(), commandVariation);
        QCOMPARE(
            countText(window),
            command.error.isEmpty()
                ? QStringLiteral("共 %1 个设置").arg(SettingVariation::withBase(rule4433(), command.settings).size())
                : command.error);
    }

    // The settings compared from the rows are those of the command's --vary with the same text.
    void theRowsCompareTheCommandsSettings()
    {
        ComparisonWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        // 1y over 2 and 3 times 6m off or 2 gives four settings. The all-off combination with 1y:2
        // is the window's own setting, so no fifth is added.
        setComparison(window, {{"1y", "2-3"}, {"6m", "off,2"}});
        child<QPushButton>(window, "CompareCommand")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.texts().join('\n')));

        auto* grid = child<ResultGrid>(window, "SettingsGrid");
        // Column 1 of the grid holds each setting's text, and its row 0 is the header.
        QCOMPARE(grid->text(0, 1), QStringLiteral("设置"));
        QStringList compared;
        for (int row = 1; row < grid->gridRowCount(); ++row)
            compared.append(grid->text(row, 1));
        QStringList command;
        for (const SettingVariation::Setting& setting :
             SettingVariation::vary(rule4433(), QStringLiteral("1y:2-3,6m:off,2")).settings)
            command.append(setting.text);
        QCOMPARE(command.size(), 4);
        // The grid ranks them; the base setting 1y:2 is among them.
        compared.sort();
        command.sort();
        QCOMPARE(compared, command);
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
        // Follow mode, tab 2, starts with Option2 checked.
        QVERIFY(child<QRadioButton>(window, "Option2")->isChecked());
        setDates(window, "DTPicker2", Day, "DTPicker3", QDate(2024, 12, 28));
        setQuarterlyYear(window);
        // The window's default fees, changed below to match the command's.
        QCOMPARE(child<QDoubleSpinBox>(window, "PurchaseFee")->value(), 0.15);
        QCOMPARE(child<QDoubleSpinBox>(window, "RedemptionFee")->value(), 0.5);
        child<QDoubleSpinBox>(window, "PurchaseFee")->setValue(1);
        child<QDoubleSpinBox>(window, "RedemptionFee")->setValue(2);
        child<QLineEdit>(window, "BenchmarkCode")->setText(QStringLiteral("000010"));
        child<QPushButton>(window, "FollowCommand")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.texts().join('\n')));

        // The window's follow label is the command's first output line.
        QCOMPARE(child<QLabel>(window, "FollowLabel")->text(), command.out.value(0));
        // Above the tabs, so the path is read with it.
        QCOMPARE(child<QLabel>(window, "Label2")->text(), SurvivorshipNote);
        QVERIFY(!child<QLabel>(window, "Label2")->isHidden());
        const QList<QAbstractSeries*> lines = child<QChartView>(window, "PathChart")->chart()->series();
        // Three line series, for the followed screen, the benchmark and the median.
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
        // An unlisted benchmark is refused as a bad argument and not as a fetch failure.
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
        // The window shows the command's err text, trimmed of its newline, as its single prompt.
        QCOMPARE(fixture.prompt.texts(), QStringList{command.err.trimmed()});
        // A refused benchmark leaves the follow label empty.
        QVERIFY(child<QLabel>(window, "FollowLabel")->text().isEmpty());
    }
};

QTEST_MAIN(BacktestComparisonWindowTest)
#include "BacktestComparisonWindowTest.moc"
