#include "Screening4433Window.h"
#include "FundMenu.h"
#include "Rule4433Funds.h"
#include "StaleDataCheck.h"
#include "WindowTestContext.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Twelve allocation funds: G01 and G02 lead every period and pass the initial choices. Four stock funds
// and four closed-end funds with equal rates, of which none passes. Twelve bond funds led by D01, which
// is listed twice under two names.
QList<FixtureFund> fixtureFunds()
{
    QList<FixtureFund> funds = leadingAllocationFunds();
    funds[0].name = QStringLiteral("配置一");
    funds[1].name = QStringLiteral("配置二");
    funds.append(evenFund(QStringLiteral("D01"), 5, 5, 5, 3, QStringLiteral("债一")));
    funds.append(evenFund(QStringLiteral("D01"), 5, 4.9, 5, 3, QStringLiteral("债一A")));
    for (int i = 1; i <= 10; ++i) {
        if (i <= 8)
            funds.append(evenFund(QStringLiteral("G1%1").arg(i), 1, 1, 1, 2));
        funds.append(evenFund(QStringLiteral("D%1").arg(i + 10), 1, 1, 1, 3));
    }
    for (int i = 1; i <= 4; ++i) {
        funds.append(evenFund(QStringLiteral("S0%1").arg(i), 5, 5, 5, 1));
        FixtureFund closedEnd = evenFund(QStringLiteral("C0%1").arg(i), 5, 5, 5, 2);
        closedEnd.fengbi = 1;
        funds.append(closedEnd);
    }
    return funds;
}

struct Form10Fixture : WindowTestContext {
    explicit Form10Fixture(const QDateTime& downloaded = QDateTime::currentDateTime())
    {
        QVERIFY(insertFunds(database, fixtureFunds()));
        QVERIFY(setDataDate(database, downloaded));
        QVERIFY(database.exec(QStringLiteral("INSERT INTO guanzhub (code, name) VALUES ('G01', '配置一'), "
                                             "(' D01 ', '债一')")));
    }
};

const QString ResultCaption = QStringLiteral("四四三三筛选法----本次筛选结果");

void tickCategories(QWidget& window, const QList<const char*>& ticked)
{
    for (const char* name : {"Check7", "Check8", "Check9", "Check10", "Check11", "Check12"})
        child<QCheckBox>(window, name)->setChecked(ticked.contains(name));
}

void runScreening(QWidget& window)
{
    QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
}

} // namespace

class Screening4433WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void firstRunAfterShow();
    void everyCategoryShownAndDuplicatesHighlighted();
    void badDenominatorEndsTheScreening();
    void staleDataCancel();
    void helpPageAndMenu();
};

void Screening4433WindowTest::firstRunAfterShow()
{
    Form10Fixture fixture;
    Screening4433Window window(fixture.context);
    QCOMPARE(window.objectName(), QStringLiteral("Form10"));
    QCOMPARE(window.windowTitle(), QStringLiteral("四四三三筛选法"));
    QCOMPARE(child<QCheckBox>(window, "Check13")->text(), QStringLiteral("三年    前"));
    QVERIFY(!child<QCheckBox>(window, "Check13")->isChecked());
    QCOMPARE(child<QLineEdit>(window, "Text7")->text(), QStringLiteral("4"));
    QCOMPARE(child<QCheckBox>(window, "Check4")->text(), QStringLiteral("三个月  前"));
    QVERIFY(child<QCheckBox>(window, "Check4")->isChecked());
    QCOMPARE(child<QLineEdit>(window, "Text4")->text(), QStringLiteral("3"));
    QVERIFY(child<QCheckBox>(window, "Check9")->isChecked());
    QVERIFY(!child<QCheckBox>(window, "Check12")->isChecked());
    QCOMPARE(child<QLabel>(window, "Label13")->text(), QStringLiteral("筛选类型："));
    QCOMPARE(child<QTimer>(window, "Timer1")->interval(), 1);
    auto* grid = child<ResultGrid>(window, "MSHFlexGrid1");
    QCOMPARE(grid->gridColumnCount(), 0);

    window.show();
    QTRY_COMPARE(window.windowTitle(), ResultCaption);
    QCOMPARE(child<QLabel>(window, "Label17")->text().size(), 19);
    // The stock funds all tie, so none passes; the allocation funds are shown, with no message.
    QVERIFY(fixture.prompt.shown.isEmpty());
    QCOMPARE(gridHeaders(grid),
             QStringList({"序号", "基金代码", "基金名", "单位净值", "星级评价", "周增长率", "月增长率", "六月增长率",
                          "一年增长率", "两年增长率", "风险评价", "总增长率", "今年增长率", "三月增长率", "三年增长率",
                          "yinianrate", "类别"}));
    QVERIFY(grid->isColumnHidden(15));
    QVERIFY(!grid->isColumnHidden(16));
    QCOMPARE(gridColumn(grid, 1), QStringList({"基金代码", "G02", "G01"}));
    QCOMPARE(gridColumn(grid, 3), QStringList({"单位净值", "1.23", "1.23"}));
    QCOMPARE(gridColumn(grid, 13), QStringList({"三月增长率", "8.00", "9.00"}));
    QCOMPARE(gridColumn(grid, 16), QStringList({"类别", "配置基金", "配置基金"}));
    QCOMPARE(grid->resultModel()->data(grid->model()->index(1, 4), Qt::BackgroundRole).value<QColor>(), WatchedOrange);
    QVERIFY(!grid->resultModel()->data(grid->model()->index(0, 4), Qt::BackgroundRole).isValid());
    // The timer runs once: a second run would set the caption again.
    window.setWindowTitle(QStringLiteral("四四三三筛选法"));
    QTest::qWait(20);
    QCOMPARE(window.windowTitle(), QStringLiteral("四四三三筛选法"));
}

void Screening4433WindowTest::everyCategoryShownAndDuplicatesHighlighted()
{
    Form10Fixture fixture;
    Screening4433Window window(fixture.context);
    auto* grid = child<ResultGrid>(window, "MSHFlexGrid1");

    // Allocation and bond funds together, best one-year rate first, each with its category.
    tickCategories(window, {"Check9", "Check10"});
    runScreening(window);
    QVERIFY(fixture.prompt.shown.isEmpty());
    QCOMPARE(gridColumn(grid, 2), QStringList({"基金名", "配置二", "配置一", "债一", "债一A"}));
    QCOMPARE(gridColumn(grid, 16), QStringList({"类别", "配置基金", "配置基金", "债券基金", "债券基金"}));
    for (int row : {1, 2, 3})
        QCOMPARE(grid->resultModel()->data(grid->model()->index(row, 0), Qt::BackgroundRole).value<QColor>(),
                 WatchedOrange);

    // One category with funds is enough: no message for the closed-end funds that all tie.
    tickCategories(window, {"Check10", "Check12"});
    runScreening(window);
    QVERIFY(fixture.prompt.shown.isEmpty());
    QCOMPARE(gridColumn(grid, 1), QStringList({"基金代码", "D01", "D01"}));

    // No ticked category yields a fund: one message, and the grid's cells are emptied.
    tickCategories(window, {"Check8", "Check12"});
    runScreening(window);
    QCOMPARE(fixture.prompt.texts(), QStringList({"没有符合条件的基金!"}));
    QCOMPARE(grid->gridRowCount(), 3);
    QCOMPARE(gridColumn(grid, 1), QStringList({"", "", ""}));

    // A category too small for a denominator adds nothing, silently.
    tickCategories(window, {"Check9", "Check11"});
    runScreening(window);
    QCOMPARE(gridColumn(grid, 1), QStringList({"基金代码", "G02", "G01"}));
    tickCategories(window, {"Check11"});
    runScreening(window);
    QCOMPARE(gridColumn(grid, 1), QStringList({"基金代码", "G02", "G01"}));
    QCOMPARE(fixture.prompt.shown.size(), 1);

    tickCategories(window, {});
    window.setWindowTitle(QStringLiteral("四四三三筛选法"));
    runScreening(window);
    QCOMPARE(window.windowTitle(), ResultCaption);
    QCOMPARE(gridColumn(grid, 1), QStringList({"基金代码", "G02", "G01"}));
}

void Screening4433WindowTest::badDenominatorEndsTheScreening()
{
    Form10Fixture fixture;
    Screening4433Window window(fixture.context);
    auto* grid = child<ResultGrid>(window, "MSHFlexGrid1");
    tickCategories(window, {"Check9"});
    runScreening(window);
    const QStringList before = gridColumn(grid, 1);
    QCOMPARE(before.size(), 3);

    tickCategories(window, {"Check8", "Check9"});
    for (const QString& denominator : {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("0.5")}) {
        fixture.prompt.shown.clear();
        child<QLineEdit>(window, "Text2")->setText(denominator);
        runScreening(window);
        QCOMPARE(fixture.prompt.texts(), QStringList({"输入的分母不符合要求!"}));
        QCOMPARE(gridColumn(grid, 1), before);
    }

    // 2.5 is taken as 2, which lets G01 to G04 pass the one-year period; the two-year one still keeps two.
    tickCategories(window, {"Check9"});
    child<QLineEdit>(window, "Text2")->setText(QStringLiteral("2.5"));
    runScreening(window);
    QCOMPARE(gridColumn(grid, 1), QStringList({"基金代码", "G02", "G01"}));
}

void Screening4433WindowTest::staleDataCancel()
{
    Form10Fixture fixture(QDateTime::currentDateTime().addDays(-30));
    Screening4433Window window(fixture.context);
    window.show();
    QTRY_COMPARE(fixture.prompt.shown.size(), 1);
    QCOMPARE(fixture.prompt.texts(), QStringList({StaleDataCheck::question()}));
    QCOMPARE(window.windowTitle(), QStringLiteral("四四三三筛选法"));
    QCOMPARE(child<ResultGrid>(window, "MSHFlexGrid1")->gridColumnCount(), 0);

    fixture.prompt.questionAnswers.enqueue(true);
    runScreening(window);
    QCOMPARE(window.windowTitle(), ResultCaption);
}

void Screening4433WindowTest::helpPageAndMenu()
{
    Form10Fixture fixture;
    Screening4433Window window(fixture.context);
    window.resize(1200, 700);
    window.show();
    QTRY_COMPARE(window.windowTitle(), ResultCaption);

    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    QCOMPARE(fixture.desktop.opened,
             QList<QUrl>({QUrl::fromLocalFile(fixture.database.folder() + QStringLiteral("sisisansan.htm"))}));

    auto* grid = child<ResultGrid>(window, "MSHFlexGrid1");
    auto* menu = child<QMenu>(window, "kuaimenu");
    QCOMPARE(menuEntries(menu), QStringList({"kkgaikuang 查看基金概况", "kkjiaguanzhu 加入自选基金",
                                             "kkjiaruyigou 加入已购基金", "-", "kkshuaxikj 刷新"}));
    pressRow(grid, 2, Qt::RightButton);
    menu->hide();
    QCOMPARE(child<FundMenu>(window, "kuaimenu")->fund(), (FundRef{QStringLiteral("G01"), QStringLiteral("配置一")}));
    child<QAction>(window, "kkshuaxikj")->trigger();
    QTRY_COMPARE(fixture.host.opened, QStringList({"Form10"}));
}

QTEST_MAIN(Screening4433WindowTest)
#include "Screening4433WindowTest.moc"
