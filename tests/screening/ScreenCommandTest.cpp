#include "ScreenCommand.h"
#include "FormulaStore.h"
#include "Rule4433Funds.h"
#include "Screening4433Window.h"
#include "TableText.h"
#include "WeightedScreeningWindow.h"
#include "WindowTestContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Two allocation funds lead every period and pass the 4433 rule's initial ticks; their names are what a
// spreadsheet would run or split. Bond funds led by D01; stock funds that all tie, so none passes.
QList<FixtureFund> fixtureFunds()
{
    const auto withWeek = [](FixtureFund fund, double zhourate) {
        fund.zhourate = zhourate;
        return fund;
    };
    QList<FixtureFund> funds = leadingAllocationFunds().first(2);
    funds[0].name = QStringLiteral("=1+1");
    funds[0].zhourate = 3;
    funds[1].name = QStringLiteral("配置,\"二\"");
    funds[1].zhourate = 1;
    funds.append(withWeek(evenFund(QStringLiteral("D01"), 5, 5, 5, 3, QStringLiteral("债一")), 2));
    for (int i = 1; i <= 10; ++i) {
        funds.append(withWeek(evenFund(QStringLiteral("G1%1").arg(i), 1, 1.0 + i / 100.0, 1, 2), 0.5));
        funds.append(withWeek(evenFund(QStringLiteral("D1%1").arg(i), 1, 1, 1, 3), -1));
        funds.append(evenFund(QStringLiteral("S0%1").arg(i), 5, 5, 5, 1));
    }
    return funds;
}

struct ScreenFixture : WindowTestContext {
    QTemporaryDir folder;

    ScreenFixture()
    {
        QVERIFY(insertFunds(database, fixtureFunds()));
        QVERIFY(setDataDate(database, QDateTime::currentDateTime()));
        Database db = database.open();
        FormulaStore formulas(db);
        QCOMPARE(formulas.save(QStringLiteral("周与年"), FormulaWeights{.zhourate = 2, .yinianrate = 1}),
                 FormulaStore::Status::Done);
        QCOMPARE(formulas.save(QStringLiteral("只看一周"), FormulaWeights{.zhourate = 1}), FormulaStore::Status::Done);
        // The weighted window starts with the formula saved first.
        QVERIFY(formulas.remember(QStringLiteral("周与年")));
    }

    struct Outcome {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Outcome command(const QStringList& arguments, const Settings& settings) const
    {
        Outcome outcome;
        QTextStream out(&outcome.out);
        QTextStream err(&outcome.err);
        outcome.exitCode = ScreenCommand::run(arguments, settings, out, err);
        out.flush();
        err.flush();
        return outcome;
    }
    Outcome command(const QStringList& arguments) const { return command(arguments, database.settings()); }

    // What the grid's "导出到文件…" writes.
    QByteArray exported(ResultGrid* grid, const QString& name)
    {
        const QString path = folder.filePath(name);
        prompt.saveFileAnswers.enqueue(path);
        grid->findChild<QAction*>(QStringLiteral("daochuwenjian"))->trigger();
        return fileBytes(path);
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

const QString Rule4433Caption = QStringLiteral("四四三三筛选法----本次筛选结果");

} // namespace

class ScreenCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // The command writes byte for byte what the window exports after its own first screening.
    void writesWhatTheWindowsExportWithTheirStartingSettings()
    {
        ScreenFixture fixture;
        WeightedScreeningWindow weighted(fixture.context);
        const QByteArray ranking = fixture.exported(child<ResultGrid>(weighted, "MSHFlexGrid1"), "window-w.csv");
        Screening4433Window rule(fixture.context);
        rule.show();
        QTRY_COMPARE(rule.windowTitle(), Rule4433Caption);
        const QByteArray passed = fixture.exported(child<ResultGrid>(rule, "MSHFlexGrid1"), "window-4433.csv");
        QCOMPARE(fixture.prompt.shown.size(), 2);

        const QString weightedCsv = fixture.folder.filePath(QStringLiteral("command-w.csv"));
        const auto weightedRun = fixture.command({"--rule", "weighted", "--csv", weightedCsv});
        QCOMPARE(weightedRun.exitCode, int(ScreenCommand::Done));
        QCOMPARE(weightedRun.out, QStringLiteral("10 只基金，已写入 %1\n").arg(weightedCsv));
        QCOMPARE(ScreenFixture::fileBytes(weightedCsv), ranking);
        QVERIFY(ranking.contains("\r\n2,G01,'=1+1,"));

        const QString ruleCsv = fixture.folder.filePath(QStringLiteral("command-4433.csv"));
        const auto ruleRun = fixture.command({"--rule", "4433", "--csv", ruleCsv});
        QCOMPARE(ruleRun.exitCode, int(ScreenCommand::Done));
        QCOMPARE(ScreenFixture::fileBytes(ruleCsv), passed);
        QVERIFY(passed.startsWith("\xEF\xBB\xBF序号,基金代码,基金名,"));
        QVERIFY(!passed.contains("yinianrate"));
        QVERIFY(passed.contains("\r\n1,G02,\"配置,\"\"二\"\"\","));
        QCOMPARE(passed.count("\r\n"), 3);
    }

    // The options name the settings the windows' controls set.
    void writesWhatTheWindowsExportWithTheSettingsNamed()
    {
        ScreenFixture fixture;
        WeightedScreeningWindow weighted(fixture.context);
        child<QComboBox>(weighted, "Combo2")->setEditText(QStringLiteral("只看一周"));
        child<QComboBox>(weighted, "Combo3")->setEditText(QStringLiteral("3"));
        QTest::mouseClick(child<QPushButton>(weighted, "Command2"), Qt::LeftButton);
        const QByteArray ranking = fixture.exported(child<ResultGrid>(weighted, "MSHFlexGrid1"), "window-w.csv");

        Screening4433Window rule(fixture.context);
        for (QCheckBox* tick : rule.findChildren<QCheckBox*>())
            tick->setChecked(false);
        child<QCheckBox>(rule, "Check2")->setChecked(true);
        child<QLineEdit>(rule, "Text2")->setText(QStringLiteral("2"));
        child<QCheckBox>(rule, "Check9")->setChecked(true);
        child<QCheckBox>(rule, "Check10")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(rule, "Command1"), Qt::LeftButton);
        const QByteArray passed = fixture.exported(child<ResultGrid>(rule, "MSHFlexGrid1"), "window-4433.csv");

        const QString weightedCsv = fixture.folder.filePath(QStringLiteral("command-w.csv"));
        QCOMPARE(fixture.command({"--rule", "weighted", "--formula", "只看一周", "--top", "3", "--csv", weightedCsv})
                     .exitCode,
                 int(ScreenCommand::Done));
        QCOMPARE(ScreenFixture::fileBytes(weightedCsv), ranking);
        QCOMPARE(ranking.count("\r\n"), 4);

        const QString ruleCsv = fixture.folder.filePath(QStringLiteral("command-4433.csv"));
        QCOMPARE(
            fixture
                .command({"--rule", "4433", "--periods", "1y:2", "--categories", "allocation,bond", "--csv", ruleCsv})
                .exitCode,
            int(ScreenCommand::Done));
        QCOMPARE(ScreenFixture::fileBytes(ruleCsv), passed);
        QVERIFY(passed.contains("债券基金"));
    }

    void refusesWhatItCannotDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << QStringList{"--rule", "4433"} << int(ScreenCommand::BadArguments)
                                 << "要用 --csv 给出写入的文件";
        QTest::newRow("no rule") << QStringList{"--csv", "x.csv"} << int(ScreenCommand::BadArguments)
                                 << "--rule 必须是 4433 或 weighted";
        QTest::newRow("denominator 0") << QStringList{"--rule", "4433", "--periods", "1y:0", "--csv", "x.csv"}
                                       << int(ScreenCommand::BadArguments) << "--periods";
        QTest::newRow("periods of the weighted screening")
            << QStringList{"--rule", "weighted", "--periods", "1y:2", "--csv", "x.csv"}
            << int(ScreenCommand::BadArguments) << "--periods 和 --categories 只用于 --rule 4433";
        QTest::newRow("unknown formula") << QStringList{"--rule", "weighted", "--formula", "没有这个", "--csv", "x.csv"}
                                         << int(ScreenCommand::BadArguments) << "没有名为 没有这个 的公式。";
        QTest::newRow("nothing passes") << QStringList{"--rule", "4433", "--categories", "stock", "--csv", "x.csv"}
                                        << int(ScreenCommand::Done) << "没有符合条件的基金!";
        QTest::newRow("folder missing") << QStringList{"--rule", "4433", "--csv", "gone/x.csv"}
                                        << int(ScreenCommand::Failed) << "导出失败，文件没有写入：";
    }
    void refusesWhatItCannotDo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        ScreenFixture fixture;
        const qsizetype csv = arguments.indexOf(QStringLiteral("--csv"));
        if (csv >= 0)
            arguments[csv + 1] = fixture.folder.filePath(arguments.at(csv + 1));
        const auto outcome = fixture.command(arguments);
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        QCOMPARE(outcome.err.contains(ScreenCommand::usage()), exitCode == ScreenCommand::BadArguments);
        QVERIFY(outcome.out.isEmpty());
        QVERIFY(!QFile::exists(fixture.folder.filePath(QStringLiteral("x.csv"))));
    }

    void unreadableDatabaseExitsWith1()
    {
        ScreenFixture fixture;
        Settings settings = fixture.database.settings();
        settings.databaseKey = QStringLiteral("not the key");
        const auto outcome =
            fixture.command({"--rule", "4433", "--csv", fixture.folder.filePath(QStringLiteral("x.csv"))}, settings);
        QCOMPARE(outcome.exitCode, int(ScreenCommand::Failed));
        QVERIFY(!outcome.err.isEmpty());
        QVERIFY(!QFile::exists(fixture.folder.filePath(QStringLiteral("x.csv"))));
    }
};

QTEST_MAIN(ScreenCommandTest)
#include "ScreenCommandTest.moc"
