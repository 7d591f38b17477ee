#include "PortfolioPathWindow.h"
#include "FormNames.h"
#include "HoldingsWindow.h"
#include "LocalHttpServer.h"
#include "PathBenchmark.h"
#include "PortfolioPathCase.h"
#include "WindowTestContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

struct PathWindowContext : WindowTestContext {
    PathWindowContext() { context.settings.serviceBaseUrl = server.url(); }

    QString figure(QWidget& window, const char* objectName) { return child<QLabel>(window, objectName)->text(); }

    LocalHttpServer server{LocalHttpServer::response(404, "Not Found", "")};
};

QStringList rowTexts(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->item(row, column)->text());
    return texts;
}

} // namespace

class PortfolioPathWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheHandComputedWeek()
    {
        PathWindowContext test;
        QVERIFY(PortfolioPathCase::storeWeek(test.database));
        QVERIFY(rememberBenchmark(test.context.settings, PortfolioPathCase::BenchmarkCode));
        PortfolioPathWindow window(test.context);
        window.show();
        QCOMPARE(window.objectName(), FormName::PortfolioPath);
        QCOMPARE(child<QLineEdit>(window, "benchmarkCode")->text(), PortfolioPathCase::BenchmarkCode);
        QVERIFY(child<QPushButton>(window, "rangeAll")->isChecked());
        // The growth of PortfolioPathTest: 0.99 × 2587 / 2090 × 1987.5 / 2388 × 1.05 × 2149.2 / 2104.5 =
        // 1.093642; the fall of the sale day 1 − 1987.5 / 2388; the benchmark's 1.331; profit 205.70.
        QCOMPARE(test.figure(window, "returnValue"), QStringLiteral("9.36%（2024-03-03 至 2024-03-11）"));
        QCOMPARE(test.figure(window, "drawdownValue"), QStringLiteral("-16.77%（2024-03-06 至 2024-03-07）"));
        QCOMPARE(test.figure(window, "profitValue"), QStringLiteral("205.70"));
        QCOMPARE(test.figure(window, "benchmarkValue"), QStringLiteral("33.10%"));
        QCOMPARE(test.figure(window, "bestMonthValue"), QStringLiteral("9.36%（2024年3月）"));
        const auto* years = child<QTableWidget>(window, "yearTable");
        QCOMPARE(years->rowCount(), 1);
        QCOMPARE(rowTexts(years, 0), (QStringList{QStringLiteral("2024"), QStringLiteral("9.36%"),
                                                  QStringLiteral("205.70"), QStringLiteral("33.10%")}));
        QVERIFY(!window.isFetchingHistories());
    }

    void benchmarkTypedInIsRememberedAndDrawn()
    {
        PathWindowContext test;
        QVERIFY(PortfolioPathCase::storeWeek(test.database));
        PortfolioPathWindow window(test.context);
        QCOMPARE(test.figure(window, "benchmarkValue"), QStringLiteral("—"));
        child<QLineEdit>(window, "benchmarkCode")->setText(PortfolioPathCase::BenchmarkCode);
        child<QPushButton>(window, "applyBenchmark")->click();
        QCOMPARE(test.figure(window, "benchmarkValue"), QStringLiteral("33.10%"));
        QCOMPARE(rememberedBenchmark(test.context.settings), PortfolioPathCase::BenchmarkCode);

        child<QLineEdit>(window, "benchmarkCode")->setText(QStringLiteral("51/3"));
        child<QPushButton>(window, "applyBenchmark")->click();
        QCOMPARE(test.prompt.texts(), QStringList{QStringLiteral("“51/3”不是基金代码。")});
        QCOMPARE(rememberedBenchmark(test.context.settings), PortfolioPathCase::BenchmarkCode);
    }

    void holdingsWindowOpensIt()
    {
        PathWindowContext test;
        HoldingsWindow holdings(test.context);
        auto* button = child<QPushButton>(holdings, "Command3");
        QCOMPARE(button->text(), QStringLiteral("持仓走势"));
        button->click();
        QCOMPARE(test.host.opened, QStringList{FormName::PortfolioPath});
    }

    void changingTheRangeChangesTheFigures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("totalReturn");
        QTest::addColumn<int>("years");
        // 1000 bought on 2023-12-27 at 1.00 without a fee, then 1.10, 1.21 at the year's close, 1.331 and
        // 1.4641 on 2024-02-01: 46.41 % over all, 21 % this year and over the month back to the close of 2023.
        QTest::newRow("all") << QStringLiteral("rangeAll") << QStringLiteral("46.41%（2023-12-26 至 2024-02-01）") << 2;
        QTest::newRow("this year") << QStringLiteral("rangeYtd") << QStringLiteral("21.00%（2023-12-29 至 2024-02-01）")
                                   << 1;
        QTest::newRow("one month") << QStringLiteral("range1m") << QStringLiteral("21.00%（2023-12-29 至 2024-02-01）")
                                   << 1;
    }

    void changingTheRangeChangesTheFigures()
    {
        QFETCH(QString, button);
        QFETCH(QString, totalReturn);
        QFETCH(int, years);
        PathWindowContext test;
        LedgerRecords records;
        records.purchases = {PortfolioPathCase::purchase(1, QDate(2023, 12, 27), 1000, 0)};
        const NetValueHistory history{{QDate(2023, 12, 27), 1.0},
                                      {QDate(2023, 12, 28), 1.1},
                                      {QDate(2023, 12, 29), 1.21},
                                      {QDate(2024, 1, 2), 1.331},
                                      {QDate(2024, 2, 1), 1.4641}};
        QVERIFY(PortfolioPathCase::store(test.database, records, {{PortfolioPathCase::Code, history}}));
        PortfolioPathWindow window(test.context);
        window.show();
        QCOMPARE(test.figure(window, "returnValue"), QStringLiteral("46.41%（2023-12-26 至 2024-02-01）"));
        auto* rangeButton = window.findChild<QPushButton*>(button);
        QVERIFY(rangeButton);
        rangeButton->click();
        QVERIFY(rangeButton->isChecked());
        QCOMPARE(test.figure(window, "returnValue"), totalReturn);
        QCOMPARE(child<QTableWidget>(window, "yearTable")->rowCount(), years);
    }
};

QTEST_MAIN(PortfolioPathWindowTest)
#include "PortfolioPathWindowTest.moc"
