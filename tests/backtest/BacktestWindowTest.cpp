#include "BacktestWindow.h"
#include "BacktestFixture.h"
#include "FormNames.h"
#include "RangeFetcher.h"
#include "Screening4433Window.h"
#include "WindowTestContext.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>

using namespace BacktestFixture;

namespace {

// A window context whose ranking service is the stand-in, with the summary downloaded on 2026-01-05.
struct BacktestWindowFixture : WindowTestContext {
    LocalHttpServer server;

    explicit BacktestWindowFixture(bool answering = true)
    {
        server.setResponder([answering](const QByteArray& target) {
            return answering ? RangeService::answer(funds(), target) : QByteArray("");
        });
        context.settings.serviceBaseUrl = server.url();
        database.exec(QStringLiteral("update banben set jijinshuju='2026-01-05 18:00:00'"));
    }
};

QString summaryOf(BacktestWindow& window)
{
    return child<QLabel>(window, "Label4")->text();
}

} // namespace

class BacktestWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void opensFromThe4433WindowWithItsTicks()
    {
        BacktestWindowFixture fixture;
        Screening4433Window screening(fixture.context);
        child<QPushButton>(screening, "Command3")->click();
        QCOMPARE(fixture.host.closed, QStringList{FormName::Backtest});
        QCOMPARE(fixture.host.windows.size(), 1);
        QWidget* window = fixture.host.windows.constFirst();
        QCOMPARE(window->objectName(), FormName::Backtest);
        QCOMPARE(window->windowTitle(), QStringLiteral("筛选回测"));
        QCOMPARE(
            window->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
            QStringLiteral("四四三三筛选法：两年 1/4，一年 1/4，半年 1/3，三个月 1/3，一个月 1/3；股票基金、配置基金"));
        // The rule comes from the window; only the menu's window offers a choice.
        QVERIFY(window->findChild<QComboBox*>(QStringLiteral("Combo1"))->isHidden());
        fixture.host.deleteWindows();
    }

    void oneDateShowsThePicksWithTheFundMenu()
    {
        BacktestWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        child<QDateEdit>(window, "DTPicker1")->setDate(Day);
        child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("1年"));
        child<QPushButton>(window, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.lastText()));
        auto* grid = child<ResultGrid>(window, "MSHFlexGrid1");
        QCOMPARE(gridColumn(grid, 1), (QStringList{"基金代码", "000001", "000002"}));
        QCOMPARE(gridColumn(grid, 4), (QStringList{"一年增长率", "30.00", "20.00"}));
        QCOMPARE(gridColumn(grid, 7), (QStringList{"超额收益(%)", "6.00", "0.00"}));
        QVERIFY2(summaryOf(window).contains(
                     QStringLiteral("候选 11 只，入选 2 只；入选基金平均收益 7.00%，同类中位数 4.00%")),
                 qPrintable(summaryOf(window)));

        pressRow(grid, 2, Qt::RightButton);
        auto* menu = window.findChild<QMenu*>(QStringLiteral("kuaimenu"));
        QTRY_VERIFY(menu->isVisible());
        const QStringList entries = menuEntries(menu);
        menu->hide();
        QCOMPARE(entries.mid(0, 3),
                 (QStringList{"kkgaikuang 查看基金概况", "kkjiaguanzhu 加入自选基金", "kkjiaruyigou 加入已购基金"}));
        QVERIFY2(entries.constLast().endsWith(QStringLiteral("查看净值走势")), qPrintable(entries.join('|')));
    }

    void seriesDrawsTheExcessOfEveryDate()
    {
        BacktestWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        child<QRadioButton>(window, "Option2")->setChecked(true);
        child<QDateEdit>(window, "DTPicker2")->setDate(Day);
        child<QDateEdit>(window, "DTPicker3")->setDate(QDate(2025, 3, 28));
        child<QComboBox>(window, "Combo2")->setCurrentText(QStringLiteral("每季度"));
        child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("1年"));
        child<QPushButton>(window, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        auto* grid = child<ResultGrid>(window, "MSHFlexGrid2");
        QCOMPARE(gridColumn(grid, 1), (QStringList{"日期", "2024-06-28", "2024-09-28", "2024-12-28"}));
        auto* chart = child<QChartView>(window, "Chart1")->chart();
        QCOMPARE(chart->series().size(), 1);
        QBarSet* excess = qobject_cast<QBarSeries*>(chart->series().constFirst())->barSets().constFirst();
        QCOMPARE(excess->count(), 3);
        QCOMPARE(excess->at(0), 3.0);
        QCOMPARE(excess->at(2), -1.0);
        // The growth of 1 from each date to the next, up to the end of the last date's spacing.
        const QList<QAbstractSeries*> growth = child<QChartView>(window, "Chart2")->chart()->series();
        QCOMPARE(growth.size(), 2);
        QCOMPARE(qobject_cast<QLineSeries*>(growth.constFirst())->count(), 4);
        QVERIFY2(summaryOf(window).contains(QStringLiteral("1 个日期的持有期超出最新数据，未计入")),
                 qPrintable(summaryOf(window)));
    }

    void refusesAFutureDateAndCancelsStoringNothing()
    {
        BacktestWindowFixture fixture(false);
        BacktestWindow window(fixture.context, rule4433());
        const QDate future = QDate::currentDate().addDays(10);
        child<QDateEdit>(window, "DTPicker1")->setDate(future);
        child<QPushButton>(window, "Command1")->click();
        QCOMPARE(fixture.prompt.lastText(),
                 QStringLiteral("回测日期 %1 在今天之后，还没有它的数据。").arg(future.toString(Qt::ISODate)));
        QVERIFY(!window.isRunning());
        QCOMPARE(fixture.server.requestLines().size(), 0);

        child<QDateEdit>(window, "DTPicker1")->setDate(Day);
        child<QPushButton>(window, "Command1")->click();
        QVERIFY(window.isRunning());
        QTRY_COMPARE(fixture.server.requestLines().size(), RangeFetcher::MaximumInFlight);
        child<QPushButton>(window, "Command2")->click();
        QVERIFY(!window.isRunning());
        QCOMPARE(summaryOf(window), QStringLiteral("回测已取消。"));
        QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from qujiangengxin")).value(0, 0).toInt(), 0);
    }
};

QTEST_MAIN(BacktestWindowTest)
#include "BacktestWindowTest.moc"
