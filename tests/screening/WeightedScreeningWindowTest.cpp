#include "WeightedScreeningWindow.h"
#include "FormulaStore.h"
#include "FundFixture.h"
#include "FundMenu.h"
#include "StaleDataCheck.h"
#include "WindowTestContext.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Scores with the formula "测试" (week 2, one year 1): A01 12, A02 10, A03 12, B04 4.
const QList<FixtureFund> Funds{
    {.code = "A01", .name = "甲一", .zhourate = 1, .yinianrate = 10},
    {.code = "A02", .name = "甲二", .zhourate = 5},
    {.code = "A03", .name = "甲三", .zhourate = 2, .yinianrate = 8},
    {.code = "B04", .name = "债四", .zhourate = 2, .leibie = 3},
};

struct Form7Fixture : WindowTestContext {
    QString dataDate;

    explicit Form7Fixture(const QDateTime& downloaded = QDateTime::currentDateTime())
    {
        dataDate = recordDateTime(downloaded);
        QVERIFY(insertFunds(database, Funds));
        QVERIFY(setDataDate(database, downloaded));
        Database db = database.open();
        FormulaStore store(db);
        QCOMPARE(store.save(QStringLiteral("测试"), FormulaWeights{.zhourate = 2, .yinianrate = 1}),
                 FormulaStore::Status::Done);
    }
    QString remembered() const
    {
        return database.query(QStringLiteral("select jiyi from quanzhongcan where code='默认股票型'"))
            .value(0, 0)
            .toString();
    }
};

} // namespace

class WeightedScreeningWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void loadScreensWithRememberedFormula();
    void inputsThatGiveNoRows();
    void staleDataCancelChangesNothing();
    void gridsAndMenu();
};

void WeightedScreeningWindowTest::loadScreensWithRememberedFormula()
{
    Form7Fixture fixture;
    WeightedScreeningWindow window(fixture.context);
    QCOMPARE(window.objectName(), QStringLiteral("Form7"));
    QCOMPARE(window.windowTitle(), QStringLiteral("加权筛选法"));
    QCOMPARE(fixture.prompt.shown.size(), 0);

    auto* category = child<QComboBox>(window, "Combo1");
    auto* formula = child<QComboBox>(window, "Combo2");
    auto* count = child<QComboBox>(window, "Combo3");
    QCOMPARE(category->currentText(), QStringLiteral("合并筛选"));
    QCOMPARE(category->count(), 5);
    QCOMPARE(formula->currentText(), QStringLiteral("测试"));
    QCOMPARE(formula->count(), 2);
    QCOMPARE(count->currentText(), QStringLiteral("10"));
    QCOMPARE(count->count(), 19);
    QCOMPARE(count->itemText(0), QStringLiteral("01"));
    QCOMPARE(count->itemText(18), QStringLiteral("50"));
    QCOMPARE(child<QLabel>(window, "Label16")->text(), QStringLiteral("最新汇总评级日期"));
    QCOMPARE(child<QLabel>(window, "Label17")->text(), fixture.dataDate);
    QCOMPARE(child<QLabel>(window, "Label3")->text(), QStringLiteral("一年"));

    auto* ranking = child<ResultGrid>(window, "MSHFlexGrid1");
    QCOMPARE(gridHeaders(ranking),
             QStringList({"名次", "基金代码", "基金名", "总分", "单位净值", "星级评价", "周增长率", "月增长率",
                          "三月增长率", "六月增长率", "一年增长率", "两年增长率", "今年增长率", "风险评价", "总回报"}));
    QCOMPARE(gridColumn(ranking, 0), QStringList({"名次", "1", "2", "3", "4"}));
    QCOMPARE(gridColumn(ranking, 1), QStringList({"基金代码", "A03", "A01", "A02", "B04"}));
    QCOMPARE(gridColumn(ranking, 3), QStringList({"总分", "12.00", "12.00", "10.00", "4.00"}));
    auto* shortHistory = child<ResultGrid>(window, "MSHFlexGrid2");
    QCOMPARE(gridHeaders(shortHistory).first(), QStringLiteral("序号"));
    QCOMPARE(gridHeaders(shortHistory).at(10), QStringLiteral("两年年化回报率"));
    QCOMPARE(gridColumn(shortHistory, 1), QStringList({"基金代码", "A02", "B04"}));

    category->setEditText(QStringLiteral("选债券基金"));
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    QCOMPARE(gridColumn(ranking, 1), QStringList({"基金代码", "B04"}));
    QCOMPARE(fixture.remembered(), QStringLiteral("测试"));
}

void WeightedScreeningWindowTest::inputsThatGiveNoRows()
{
    Form7Fixture fixture;
    WeightedScreeningWindow window(fixture.context);
    auto* ranking = child<ResultGrid>(window, "MSHFlexGrid1");
    const QStringList before = gridColumn(ranking, 1);

    child<QComboBox>(window, "Combo3")->setEditText(QStringLiteral("abc"));
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    QCOMPARE(fixture.prompt.shown.size(), 0);
    QCOMPARE(gridColumn(ranking, 1), before);

    child<QComboBox>(window, "Combo3")->setEditText(QStringLiteral("01"));
    child<QComboBox>(window, "Combo2")->setEditText(QStringLiteral("没有'这个"));
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    QCOMPARE(fixture.prompt.texts(), QStringList({"筛选方案名称错误,请重新选择!"}));
    QCOMPARE(fixture.prompt.shown.last().icon, Prompt::Icon::Exclamation);
    QCOMPARE(gridColumn(ranking, 1), before);
    QCOMPARE(fixture.remembered(), QStringLiteral("没有'这个"));

    child<QComboBox>(window, "Combo2")->setEditText(QStringLiteral(" 测试 "));
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
    QCOMPARE(gridColumn(ranking, 1), QStringList({"基金代码", "A03"}));
}

void WeightedScreeningWindowTest::staleDataCancelChangesNothing()
{
    Form7Fixture fixture(QDateTime::currentDateTime().addDays(-8));
    fixture.prompt.questionAnswers.enqueue(true);
    WeightedScreeningWindow window(fixture.context);
    QCOMPARE(fixture.prompt.texts(), QStringList({StaleDataCheck::question()}));
    QCOMPARE(fixture.prompt.shown.first().kind, ScriptedPrompt::Kind::Question);
    auto* ranking = child<ResultGrid>(window, "MSHFlexGrid1");
    const QStringList before = gridColumn(ranking, 1);
    QCOMPARE(before.size(), 5);

    child<QComboBox>(window, "Combo2")->setEditText(QStringLiteral("默认股票型"));
    child<QComboBox>(window, "Combo1")->setEditText(QStringLiteral("选债券基金"));
    QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton); // answered Cancel
    QCOMPARE(fixture.prompt.shown.size(), 2);
    QCOMPARE(gridColumn(ranking, 1), before);
    QCOMPARE(fixture.remembered(), QStringLiteral("测试"));
}

void WeightedScreeningWindowTest::gridsAndMenu()
{
    Form7Fixture fixture;
    WeightedScreeningWindow window(fixture.context);
    window.resize(1200, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* ranking = child<ResultGrid>(window, "MSHFlexGrid1");

    pressRow(ranking, 2, Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(window, "Text1")->text(), QStringLiteral("A01"));
    QCOMPARE(child<QLineEdit>(window, "Text2")->text(), QStringLiteral("甲一"));

    auto* menu = child<QMenu>(window, "kuaimenu");
    QCOMPARE(menuEntries(menu), QStringList({"kkgaikuang 查看基金概况", "kkjiaguanzhu 加入自选基金",
                                             "kkjiaruyigou 加入已购基金", "-", "kkshuaxikj 刷新"}));
    pressRow(ranking, 3, Qt::RightButton);
    menu->hide();
    auto* fundMenu = child<FundMenu>(window, "kuaimenu");
    QCOMPARE(fundMenu->fund(), (FundRef{QStringLiteral("A02"), QStringLiteral("甲二")}));
    QCOMPARE(child<QLineEdit>(window, "Text1")->text(), QStringLiteral("A02"));

    auto* shortHistory = child<ResultGrid>(window, "MSHFlexGrid2");
    pressRow(shortHistory, 2, Qt::RightButton);
    menu->hide();
    QCOMPARE(fundMenu->fund(), (FundRef{QStringLiteral("B04"), shortHistory->text(2, 2)}));
    QVERIFY(fundMenu->fund().name != QStringLiteral("甲二"));

    // Added from the short-history grid, the fund is listed under its own name.
    child<QAction>(window, "kkjiaguanzhu")->trigger();
    Database db = fixture.database.open();
    const auto watched = db.query(QStringLiteral("select name from guanzhub where code=?"), {QStringLiteral("B04")});
    QVERIFY(watched);
    QCOMPARE(watched->value(0, 0).toString(), shortHistory->text(2, 2));

    child<QAction>(window, "kkgaikuang")->trigger();
    QCOMPARE(fixture.host.shown, QStringList({"Form15"}));
    QVERIFY(fixture.session.pendingInfoUrl.contains(QStringLiteral("B04")));

    QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
    QCOMPARE(fixture.host.shown, QStringList({"Form15", "Form8"}));

    // A press on the header row copies the headers and sorts by the column; the left press on a data row
    // above already flipped the window's direction once, so this second flip sorts descending.
    QHeaderView* header = ranking->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(child<QLineEdit>(window, "Text1")->text(), QStringLiteral("基金代码"));
    QCOMPARE(child<QLineEdit>(window, "Text2")->text(), QStringLiteral("基金名"));
    QCOMPARE(gridColumn(ranking, 1), QStringList({"基金代码", "B04", "A03", "A02", "A01"}));

    child<QAction>(window, "kkshuaxikj")->trigger();
    QVERIFY(fixture.host.opened.isEmpty());
    QTRY_COMPARE(fixture.host.opened, QStringList({"Form7"}));
}

QTEST_MAIN(WeightedScreeningWindowTest)
#include "WeightedScreeningWindowTest.moc"
