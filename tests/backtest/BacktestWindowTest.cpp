/*
 * Drives BacktestWindow through its named child widgets against a local HTTP server that answers
 * range requests from the fixture's funds, then checks the grids, charts, summary label and menu.
 * Each test builds a BacktestWindowFixture, sets dates and choices, clicks Command1 and waits with
 * QTRY until isRunning() turns false; results are read only after that. The helpers in the
 * anonymous namespace prefill the range store so a long series runs without requests, check that a
 * chart axis is roomy with round ticks, and collect the texts a chart actually draws. Options must
 * be set before Command1 is clicked, because a running window keeps what it started with.
 */
#include "BacktestWindow.h"
#include "BacktestFixture.h"
#include "DateAxis.h"
#include "FormNames.h"
#include "RangeFetcher.h"
#include "RangeStore.h"
#include "Screening4433Window.h"
#include "ServiceRequest.h"
#include "WindowTestContext.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QValueAxis>

#include <cmath>

using namespace BacktestFixture;

namespace {

// A window context whose ranking service is the stand-in, with the summary downloaded on 2026-01-05.
struct BacktestWindowFixture : WindowTestContext {
    // The window's range requests go to this server, and tests count its requestLines() to prove
    // whether a run fetched anything.
    LocalHttpServer server;

    // With answering false the responder returns an empty body for every target instead of the
    // funds' figures.
    explicit BacktestWindowFixture(bool answering = true)
    {
        // answering is captured by value, so the responder stays valid after the constructor
        // returns.
        server.setResponder([answering](const QByteArray& target) {
            return answering ? RangeService::answer(funds(), target) : QByteArray("");
        });
        context.settings.serviceBaseUrl = server.url();
        // Fixes the summary's download time in banben. The series test relies on it: a date whose
        // holding ends after 2026-01-05 is left out.
        database.exec(QStringLiteral("update banben set jijinshuju='2026-01-05 18:00:00'"));
    }
};

// Label4 is the summary label, whose text every run rewrites.
QString summaryOf(BacktestWindow& window)
{
    return child<QLabel>(window, "Label4")->text();
}

// Stores every range of the plan as the stand-in service answers it, so that a run needs no network.
bool storeRanges(const TestDatabase& database, const BacktestPlan& plan)
{
    // Uses its own connection to the test database. It turns off synchronous writes only on that
    // connection.
    Database db = database.open();
    // A thousand ranges, each its own transaction: the test does not need them on the disk.
    if (!db.exec(QStringLiteral("PRAGMA synchronous = OFF")))
        return false;
    RangeStore store(db);
    // For each range, one row per fixture fund. The category is looked up by the fund's first type
    // key. The rate is the one RangeService::rate gives for that range, the same figure the server
    // would answer.
    for (const DateRange& range : plan.ranges()) {
        QList<RangeFund> stored;
        for (const RangeService::Fund& fund : funds()) {
            const auto type = std::find_if(serviceFundTypes().begin(), serviceFundTypes().end(),
                                           [&fund](const ServiceFundType& t) { return t.key == fund.types.first(); });
            stored.append({fund.code, fund.name, type->category, fund.inception,
                           RangeService::rate(fund, range.start, range.end)});
        }
        // Every range gets the same fixed stored time, so the rows do not depend on the clock. The
        // first failing store stops the loop and returns false.
        if (!store.store(range, stored, QDateTime(QDate(2026, 1, 6), QTime(8, 0))))
            return false;
    }
    return true;
}

// The axis's ends lie beyond the figures, and its ticks are round: 1, 2 or 5 times a power of ten apart,
// with the ends on ticks.
void verifyRoomyRoundAxis(const QValueAxis* axis, double lowest, double highest)
{
    // Both ends must lie strictly beyond the figures: for bars from -1 to 3, min must be below -1
    // and max above 3.
    QVERIFY2(
        axis->min() < lowest && axis->max() > highest,
        qPrintable(QStringLiteral("%1..%2 for %3..%4").arg(axis->min()).arg(axis->max()).arg(lowest).arg(highest)));
    QVERIFY(axis->tickCount() >= 2);
    // Example: min -2, max 4 and 4 ticks give step 6/3 = 2. log10(2) floors to 0, so leading is 2.
    // For a step of 0.5, log10 floors to -1, and 0.5/0.1 gives 5.
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    const double leading = step / std::pow(10.0, std::floor(std::log10(step)));
    QVERIFY2(std::abs(leading - 1) < 1e-9 || std::abs(leading - 2) < 1e-9 || std::abs(leading - 5) < 1e-9,
             qPrintable(QString::number(step)));
    const double ticksToMax = axis->max() / step;
    // max must be a whole number of steps from zero, for example 4/2 = 2. Since min equals max
    // minus step times (tickCount-1), min then lies on a tick as well.
    QVERIFY2(std::abs(ticksToMax - std::round(ticksToMax)) < 1e-6, qPrintable(QString::number(axis->max())));
}

// The texts the chart draws that are one of `wanted`, or shortened ("…" or "..."), in `wanted`'s order and
// the shortened ones last.
QStringList drawnTexts(QChart* chart, const QStringList& wanted)
{
    // The item tree is walked with a stack: takeLast pops an item, and its children are pushed.
    // Only visible QGraphicsTextItems count, and texts that are neither wanted nor shortened are
    // dropped.
    QStringList found;
    QStringList shortened;
    QList<QGraphicsItem*> items = chart->childItems();
    while (!items.isEmpty()) {
        QGraphicsItem* item = items.takeLast();
        items += item->childItems();
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible())
            continue;
        const QString plain = text->toPlainText();
        if (plain.endsWith(QStringLiteral("...")) || plain.endsWith(QStringLiteral("…")))
            shortened.append(plain);
        else if (wanted.contains(plain))
            found.append(plain);
    }
    // found is sorted by position in wanted, so a caller can compare the result straight against
    // its list. Shortened texts are appended after it, which makes any of them fail such a
    // comparison.
    std::sort(found.begin(), found.end(),
              [&wanted](const QString& a, const QString& b) { return wanted.indexOf(a) < wanted.indexOf(b); });
    return found + shortened;
}

QValueAxis* valueAxisOf(QChart* chart)
{
    // value(0) yields null when the chart has no vertical axis, and qobject_cast yields null when
    // the first one is not a QValueAxis.
    return qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
}

DateAxis* dateAxisOf(QChart* chart)
{
    // Null when the chart has no horizontal axis or its first one is not a DateAxis.
    return qobject_cast<DateAxis*>(chart->axes(Qt::Horizontal).value(0));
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
        // Opening from the 4433 window first asks the host to close any Backtest form, then opens
        // exactly one new window.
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
        // Removes the window the host opened before the screening window and fixture go out of
        // scope.
        fixture.host.deleteWindows();
    }

    void oneDateShowsThePicksWithTheFundMenu()
    {
        BacktestWindowFixture fixture;
        // Built with a fixed rule, so the rule box Combo1 stays hidden, as the previous test
        // shows.
        BacktestWindow window(fixture.context, rule4433());
        child<QDateEdit>(window, "DTPicker1")->setDate(Day);
        child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("1年"));
        child<QPushButton>(window, "Command1")->click();
        // The run is asynchronous, so the window is polled for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.lastText()));
        auto* grid = child<ResultGrid>(window, "MSHFlexGrid1");
        QCOMPARE(gridColumn(grid, 1), (QStringList{"基金代码", "000001", "000002"}));
        QCOMPARE(gridColumn(grid, 4), (QStringList{"一年增长率", "30.00", "20.00"}));
        // Each excess is measured against the category median of 4.00: 6.00 and 0.00 mean returns
        // of 10% and 4%. Those average 7.00%, as the summary says.
        QCOMPARE(gridColumn(grid, 7), (QStringList{"超额收益(%)", "6.00", "0.00"}));
        // The candidates are the stock funds, the rule's one category.
        QVERIFY2(summaryOf(window).contains(
                     QStringLiteral("候选 7 只，入选 2 只；入选基金平均收益 7.00%，同类中位数 4.00%")),
                 qPrintable(summaryOf(window)));

        // Right-pressing a result row opens the kuaimenu context menu.
        pressRow(grid, 2, Qt::RightButton);
        auto* menu = window.findChild<QMenu*>(QStringLiteral("kuaimenu"));
        QTRY_VERIFY(menu->isVisible());
        const QStringList entries = menuEntries(menu);
        // Hidden once its entries are read, so the popup does not stay open after the test.
        menu->hide();
        QCOMPARE(entries.mid(0, 3),
                 (QStringList{"kkgaikuang 查看基金概况", "kkjiaguanzhu 加入自选基金", "kkjiaruyigou 加入已购基金"}));
        QVERIFY2(entries.constLast().endsWith(QStringLiteral("查看净值走势")), qPrintable(entries.join('|')));
    }

    void seriesDrawsTheExcessOfEveryDate()
    {
        BacktestWindowFixture fixture;
        BacktestWindow window(fixture.context, rule4433());
        // Option2 switches to series mode. It reads DTPicker2 and DTPicker3 as the first and last
        // date and Combo2 as the spacing.
        child<QRadioButton>(window, "Option2")->setChecked(true);
        child<QDateEdit>(window, "DTPicker2")->setDate(Day);
        child<QDateEdit>(window, "DTPicker3")->setDate(QDate(2025, 3, 28));
        child<QComboBox>(window, "Combo2")->setCurrentText(QStringLiteral("每季度"));
        child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("1年"));
        child<QPushButton>(window, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        auto* grid = child<ResultGrid>(window, "MSHFlexGrid2");
        // Quarterly from 2024-06-28 to 2025-03-28 makes four dates. The last one's one-year
        // holding ends 2026-03-28, after the latest data of 2026-01-05, so only three remain.
        QCOMPARE(gridColumn(grid, 1), (QStringList{"日期", "2024-06-28", "2024-09-28", "2024-12-28"}));
        auto* chart = child<QChartView>(window, "Chart1")->chart();
        QCOMPARE(chart->series().size(), 1);
        // One bar set holding one excess per date: 3 on the first date and -1 on the last.
        QBarSet* excess = qobject_cast<QBarSeries*>(chart->series().constFirst())->barSets().constFirst();
        QCOMPARE(excess->count(), 3);
        QCOMPARE(excess->at(0), 3.0);
        QCOMPARE(excess->at(2), -1.0);
        // The growth of 1 from each date to the next, up to the end of the last date's spacing.
        const QList<QAbstractSeries*> growth = child<QChartView>(window, "Chart2")->chart()->series();
        QCOMPARE(growth.size(), 2);
        QCOMPARE(qobject_cast<QLineSeries*>(growth.constFirst())->count(), 4);
        // Room beyond the tallest bar and the deepest, ticks on round values.
        verifyRoomyRoundAxis(valueAxisOf(chart), -1.0, 3.0);
        // Both bounds start at 1, where growth begins, so 1 stays inside the checked span.
        double lowest = 1.0;
        double highest = 1.0;
        for (QAbstractSeries* line : growth) {
            for (const QPointF& point : qobject_cast<QLineSeries*>(line)->points()) {
                lowest = std::min(lowest, point.y());
                highest = std::max(highest, point.y());
            }
        }
        verifyRoomyRoundAxis(valueAxisOf(child<QChartView>(window, "Chart2")->chart()), lowest, highest);
        // Three dates fit: every one is labelled once the window is laid out.
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QTRY is needed because the labels are set only after layout.
        QTRY_COMPARE(dateAxisOf(chart)->categoriesLabels(), (QStringList{"2024-06-28", "2024-09-28", "2024-12-28"}));
        // This is the dropped 2025-03-28: its holding would end after 2026-01-05.
        QVERIFY2(summaryOf(window).contains(QStringLiteral("1 个日期的持有期超出最新数据，未计入")),
                 qPrintable(summaryOf(window)));
    }

    // More dates than fit along the axis: every so many is labelled, evenly, as many as fit; the rest of
    // the chart still has a bar for every date.
    void manyDatesAreLabelledAsManyAsFit()
    {
        // Every range is stored beforehand, so the server never needs to answer.
        BacktestWindowFixture fixture(false);
        const BacktestPlan plan = planSeries(QDate(2015, 1, 31), QDate(2024, 6, 30), Spacing::Month,
                                             HoldPeriod::ThreeMonths, QDate::currentDate(), QDate(2026, 1, 5));
        // Monthly from 2015-01-31 to 2024-06-30: nine years of 12 months plus six gives 114 dates.
        QCOMPARE(plan.dates.size(), 114);
        QVERIFY(storeRanges(fixture.database, plan));
        BacktestWindow window(fixture.context, rule4433());
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QRadioButton>(window, "Option2")->setChecked(true);
        child<QDateEdit>(window, "DTPicker2")->setDate(QDate(2015, 1, 31));
        child<QDateEdit>(window, "DTPicker3")->setDate(QDate(2024, 6, 30));
        child<QComboBox>(window, "Combo2")->setCurrentText(QStringLiteral("每月"));
        child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("3个月"));
        child<QPushButton>(window, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 60000);
        QVERIFY2(fixture.prompt.shown.isEmpty(), qPrintable(fixture.prompt.lastText()));
        // No request at all proves the run read every range from the store that storeRanges
        // filled.
        QCOMPARE(fixture.server.requestLines().size(), 0);

        QChart* chart = child<QChartView>(window, "Chart1")->chart();
        QCOMPARE(qobject_cast<QBarSeries*>(chart->series().constFirst())->barSets().constFirst()->count(), 114);
        DateAxis* dates = dateAxisOf(chart);
        // A step above 1 means not every date gets a label.
        QTRY_VERIFY(dates->labelStep() > 1);
        const QStringList labels = dates->categoriesLabels();
        QVERIFY2(labels.size() >= 10, qPrintable(labels.join(u' ')));
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // Label i is date i·step and sits at position i·step. With a step of 6, the label at i
            // = 2 is 2016-01-31, at 12.
            QCOMPARE(labels.at(i), plan.dates.at(i * dates->labelStep()).toString(Qt::ISODate));
            QCOMPARE(dates->endValue(labels.at(i)), qreal(i * dates->labelStep()));
        }
        // Drawn whole, none shortened to "...".
        QTRY_COMPARE(drawnTexts(chart, labels), labels);

        // A narrower window labels fewer dates, still whole.
        window.resize(700, 800);
        // Fewer labels fit at 700 pixels, so the step grows.
        QTRY_VERIFY(dates->categoriesLabels().size() < labels.size());
        QTRY_COMPARE(drawnTexts(chart, dates->categoriesLabels()), dates->categoriesLabels());
    }

    // The result is read with the rule the run started with, whatever the rule box says when it arrives;
    // the box waits for the run.
    void theRunKeepsTheRuleItStartedWith()
    {
        BacktestWindowFixture fixture;
        // Without a fixed rule, Combo1 is shown and offers two rules, with the 4433 rule first.
        BacktestWindow window(fixture.context, std::nullopt);
        auto* rules = child<QComboBox>(window, "Combo1");
        QCOMPARE(rules->count(), 2);
        QCOMPARE(rules->currentText(), QStringLiteral("四四三三筛选法"));
        child<QDateEdit>(window, "DTPicker1")->setDate(Day);
        child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("1年"));
        child<QPushButton>(window, "Command1")->click();
        QVERIFY(window.isRunning());
        // While running, the rule box and the Text1 count are disabled. A programmatic
        // setCurrentIndex still changes the box.
        QVERIFY(!rules->isEnabled());
        QVERIFY(!child<QSpinBox>(window, "Text1")->isEnabled());
        rules->setCurrentIndex(1);
        // Once the run ends, both controls are enabled again.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        QVERIFY(rules->isEnabled());
        QVERIFY(child<QSpinBox>(window, "Text1")->isEnabled());
        // The 4433 rule's periods: one month to two years, no week.
        QCOMPARE(gridHeaders(child<ResultGrid>(window, "MSHFlexGrid1")).mid(4, 5),
                 (QStringList{"月增长率", "三月增长率", "六月增长率", "一年增长率", "两年增长率"}));
    }

    void theRuleTextFollowsTheCount()
    {
        BacktestWindowFixture fixture;
        BacktestWindow window(fixture.context, weightedRule());
        auto* ruleText = child<QLabel>(window, "Label1");
        QCOMPARE(ruleText->text(), QStringLiteral("加权筛选法：公式 一年（合并筛选，前 3 名）"));
        child<QSpinBox>(window, "Text1")->setValue(25);
        // The label updates as soon as the spin box value changes; no event loop is needed, so
        // QCOMPARE is used without QTRY.
        QCOMPARE(ruleText->text(), QStringLiteral("加权筛选法：公式 一年（合并筛选，前 25 名）"));
    }

    // A date without picks says why, in the summary and in the series' grid.
    void aDateWithoutPicksSaysWhy()
    {
        BacktestWindowFixture fixture;
        BacktestRule bonds = rule4433();
        // Only one category is kept.
        bonds.choices.categories = {false, false, false, true, false, false};
        BacktestWindow window(fixture.context, bonds);
        child<QDateEdit>(window, "DTPicker1")->setDate(Day);
        child<QComboBox>(window, "Combo3")->setCurrentText(QStringLiteral("1年"));
        child<QPushButton>(window, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        const QString reason =
            QStringLiteral("回测日期 2024-06-28 所选类别的基金都比分母少，选不出前 1/分母：债券基金 1 只，一年 1/2。");
        // A lone bond fund is fewer than the one-year denominator of 2, so nothing is picked.
        QVERIFY2(summaryOf(window).contains(QStringLiteral("候选 1 只，入选 0 只")), qPrintable(summaryOf(window)));
        QVERIFY2(summaryOf(window).endsWith(reason), qPrintable(summaryOf(window)));

        child<QRadioButton>(window, "Option2")->setChecked(true);
        child<QDateEdit>(window, "DTPicker2")->setDate(Day);
        // A series from Day to Day has a single date, whose note column carries the same reason.
        child<QDateEdit>(window, "DTPicker3")->setDate(Day);
        child<QPushButton>(window, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
        auto* grid = child<ResultGrid>(window, "MSHFlexGrid2");
        QCOMPARE(gridColumn(grid, 7), (QStringList{QStringLiteral("说明"), reason}));
    }

    void refusesAFutureDateAndCancelsStoringNothing()
    {
        BacktestWindowFixture fixture(false);
        BacktestWindow window(fixture.context, rule4433());
        // Ten days after today can never have data, whatever the clock says.
        const QDate future = QDate::currentDate().addDays(10);
        child<QDateEdit>(window, "DTPicker1")->setDate(future);
        child<QPushButton>(window, "Command1")->click();
        QCOMPARE(fixture.prompt.lastText(),
                 QStringLiteral("回测日期 %1 在今天之后，还没有它的数据。").arg(future.toString(Qt::ISODate)));
        QVERIFY(!window.isRunning());
        // The refusal comes before any request.
        QCOMPARE(fixture.server.requestLines().size(), 0);

        child<QDateEdit>(window, "DTPicker1")->setDate(Day);
        child<QPushButton>(window, "Command1")->click();
        QVERIFY(window.isRunning());
        // With no answers coming back, requests pile up only to RangeFetcher::MaximumInFlight.
        QTRY_COMPARE(fixture.server.requestLines().size(), RangeFetcher::MaximumInFlight);
        child<QPushButton>(window, "Command2")->click();
        // Cancelling takes effect at once, without waiting for the pending requests.
        QVERIFY(!window.isRunning());
        QCOMPARE(summaryOf(window), QStringLiteral("回测已取消。"));
        // No row in qujiangengxin shows the cancelled run stored no range.
        QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from qujiangengxin")).value(0, 0).toInt(), 0);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(BacktestWindowTest)
#include "BacktestWindowTest.moc"
