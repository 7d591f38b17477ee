#include "FormNames.h"
#include "HoldingsFixture.h"
#include "HoldingsTable.h"
#include "HoldingsWindow.h"
#include "LedgerBook.h"
#include "LocalHttpServer.h"
#include "NetValueScripts.h"
#include "PlanWindow.h"
#include "SaleDialog.h"
#include "WindowTestContext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

const QDate Today = QDate::currentDate();

// The day of the purchase, about sixty days ago, and the history's last day, yesterday or the Friday before.
const int BoughtAgo = int(weekdayAgo(Today, 60).daysTo(Today));
const int LatestAgo = int(weekdayAgo(Today, 1).daysTo(Today));

// A purchase of 1000 of 000001 sixty days ago at a unit value of 1.00 (the record holds the accumulated
// value 2.00, which the history overrules); the fund paid 0.10 a share thirty days ago and stands at 1.20
// since yesterday (or the Friday before), a day after the summary's download. The site's stand-in answers
// for 000001 only.
struct LedgerWindowFixture : WindowTestContext {
    LedgerWindowFixture()
    {
        context.settings.serviceBaseUrl = server.url();
        serveNetValueScript(server, "000001",
                            {{Today.addDays(-BoughtAgo), 1.00},
                             {Today.addDays(-40), 1.10},
                             {Today.addDays(-30), 1.00, "分红：每份派现金0.1000元"},
                             {Today.addDays(-LatestAgo), 1.20}});
    }

    bool fill() const
    {
        return holdings.database.exec(QStringLiteral("update banben set jijinshuju=?"),
                                      {recordDateTime(Today.addDays(-LatestAgo - 1).startOfDay())}) &&
               holdings.addFund(QStringLiteral("000001"), QStringLiteral("甲"), 1.15, 20, 5, 1, 2) &&
               holdings.addPurchase(BoughtAgo, QStringLiteral("000001"), QStringLiteral("甲"), 1000, 0, 0, 2.0) &&
               holdings.addPurchase(10, QStringLiteral("999999"), QStringLiteral("无历史"), 500, 0, 0, 1.0);
    }

    int sales() const
    {
        return holdings.database.query(QStringLiteral("select count(*) from maichub")).value(0, 0).toInt();
    }

    HoldingsFixture holdings{database, Today};
    LocalHttpServer server{LocalHttpServer::response(404, "Not Found", "")};
};

int rowOfCode(const ResultGrid* grid, const QString& code, int column = 1)
{
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        if (grid->text(row, column) == code)
            return row;
    }
    return -1;
}

QString dayText(int daysAgo)
{
    return Today.addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd"));
}

SaleDialog* openSaleDialog(HoldingsWindow& window)
{
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    return window.findChild<SaleDialog*>(FormName::Sale);
}

} // namespace

class LedgerWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // The histories are fetched from the site's stand-in, stored, and the view valued again from them (the
    // valuation's figures are checked at the logic level): the unit value bought at is the history's, not
    // the record's, the latest one is the history's own day after the summary's download, and the payout
    // is listed; a fund the site does not know is valued from its record and its row says why.
    void valuesTheLotsFromFetchedHistories()
    {
        LedgerWindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        QVERIFY(window.isFetchingHistories());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFetchingHistories(), 20000);
        QVERIFY(fixture.prompt.shown.isEmpty());
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        const int row = rowOfCode(grid, QStringLiteral("000001"));
        QVERIFY(row > 0);
        QCOMPARE(grid->text(row, gridColumn(HoldingsColumn::BuyValue)), QStringLiteral("1.0000"));
        QCOMPARE(grid->text(row, gridColumn(HoldingsColumn::UnitValue)), QStringLiteral("1.2000"));
        QCOMPARE(grid->text(row, gridColumn(HoldingsColumn::ValueDate)), dayText(LatestAgo));
        const int unknown = rowOfCode(grid, QStringLiteral("999999"));
        const QString note = grid->text(unknown, gridColumn(HoldingsColumn::Note));
        QVERIFY2(note.startsWith(QStringLiteral("没有净值历史（")), qPrintable(note));
        QVERIFY(note.contains(QStringLiteral("），份额按购买记录里的净值计算；")));

        auto* events = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid2"));
        QCOMPARE(events->gridRowCount(), 2);
        QCOMPARE(events->text(1, gridColumn(EventColumn::Date)), dayText(30));
        QCOMPARE(events->text(1, gridColumn(EventColumn::Kind)), QStringLiteral("现金分红"));
    }

    // "卖出" tells why it refuses a sale (each reason is checked at the logic level) and stores nothing; a
    // sound sale is stored, the holdings window is reloaded and lists it.
    void salesAreCheckedBeforeTheyAreStored()
    {
        LedgerWindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFetchingHistories(), 20000);
        SaleDialog* dialog = openSaleDialog(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("卖出"));
        auto* fund = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
        fund->setCurrentIndex(fund->findData(QStringLiteral("000001")));
        dialog->findChild<QDateEdit*>(QStringLiteral("DTPicker1"))->setDate(Today.addDays(-LatestAgo));
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("1500"));
        dialog->findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("0"));
        dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        QVERIFY2(fixture.prompt.lastText().startsWith(QStringLiteral("不能卖出：卖出 1500.00 份")),
                 qPrintable(fixture.prompt.lastText()));
        QCOMPARE(fixture.sales(), 0);

        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("500"));
        dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        QCOMPARE(fixture.sales(), 1);
        QCOMPARE(fixture.host.reloaded, QStringList{FormName::Holdings});
        window.showAdded({});
        auto* events = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid2"));
        QCOMPARE(events->text(1, gridColumn(EventColumn::Kind)), QStringLiteral("卖出"));
        QCOMPARE(events->text(1, gridColumn(EventColumn::Shares)), QStringLiteral("500.00"));
        QVERIFY(!events->text(1, gridColumn(EventColumn::Sale)).isEmpty());
    }

    // "取消" closes the dialog and stores nothing, whatever was filled in.
    void aCancelledSaleIsNotStored()
    {
        LedgerWindowFixture fixture;
        QVERIFY(fixture.fill());
        HoldingsWindow window(fixture.context);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFetchingHistories(), 20000);
        QPointer<SaleDialog> dialog = openSaleDialog(window);
        QVERIFY(dialog);
        auto* fund = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
        fund->setCurrentIndex(fund->findData(QStringLiteral("000001")));
        dialog->findChild<QDateEdit*>(QStringLiteral("DTPicker1"))->setDate(Today.addDays(-LatestAgo));
        dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("500"));
        dialog->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(fixture.sales(), 0);
        QVERIFY(fixture.prompt.shown.isEmpty());
        QVERIFY(fixture.host.reloaded.isEmpty());
    }

    // A plan added for another fund while the window is open has that fund's history fetched and its
    // purchases valued: every two weeks on the weekday of 28 days ago, at 2.00.
    void aFundPlannedMeanwhileIsFetched()
    {
        LedgerWindowFixture fixture;
        QVERIFY(fixture.fill());
        const QDate start = Today.addDays(-28);
        serveNetValueScript(fixture.server, "000002", {{start, 2.0}, {Today.addDays(-LatestAgo), 2.0}});
        HoldingsWindow window(fixture.context);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFetchingHistories(), 20000);
        {
            Database db = fixture.holdings.database.open();
            LedgerBook book(db);
            QVERIFY(book.addPlan({0, QStringLiteral("000002"), QStringLiteral("乙"), 100, PlanFrequency::EveryTwoWeeks,
                                  start.dayOfWeek(), start}));
        }
        window.showAdded({});
        QVERIFY(window.isFetchingHistories());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFetchingHistories(), 20000);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        int planned = 0;
        for (int row = 1; row < grid->gridRowCount(); ++row) {
            if (grid->text(row, gridColumn(HoldingsColumn::Code)) == QStringLiteral("000002") &&
                grid->text(row, gridColumn(HoldingsColumn::Source)) == QStringLiteral("定投")) {
                ++planned;
                QCOMPARE(grid->text(row, gridColumn(HoldingsColumn::Shares)), QStringLiteral("50.00"));
            }
        }
        // Days 28 and 14 ago buy at the first trading day's value on or after them (2.00 from 28 days ago
        // on); today's day has no trading day yet.
        QCOMPARE(planned, 2);
    }

    // "跳过这笔定投" is offered on a plan's real purchases only, not on the one row of a plan whose fund has
    // no history (which carries the plan's start); "删除这笔卖出" on sales only, not on payouts.
    void entriesAreOfferedOnTheRowsTheyActOn()
    {
        LedgerWindowFixture fixture;
        QVERIFY(fixture.fill());
        {
            Database db = fixture.holdings.database.open();
            LedgerBook book(db);
            const QDate start = Today.addDays(-40);
            QVERIFY(book.addPlan({0, QStringLiteral("000001"), QStringLiteral("甲"), 100, PlanFrequency::Weekly,
                                  start.dayOfWeek(), start}));
            QVERIFY(book.addPlan({0, QStringLiteral("000009"), QStringLiteral("无网"), 100, PlanFrequency::Weekly,
                                  start.dayOfWeek(), start}));
            QVERIFY(book.addSale({0, QStringLiteral("000001"), Today.addDays(-LatestAgo), 100.0, 0}));
        }
        HoldingsWindow window(fixture.context);
        window.resize(1400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFetchingHistories(), 20000);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        auto* events = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid2"));
        const auto entriesAt = [](ResultGrid* on, int row) {
            on->scrollTo(on->model()->index(row - 1, 1));
            QTest::mouseClick(on->viewport(), Qt::RightButton, {},
                              on->visualRect(on->model()->index(row - 1, 1)).center());
            QMenu* menu = nullptr;
            if (!QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
                return QStringList{QStringLiteral("no menu")};
            const QStringList entries = menuEntries(menu);
            menu->hide();
            return entries;
        };
        const QString skip = QStringLiteral("tiaoguo 跳过这笔定投");
        const int placeholder = rowOfCode(grid, QStringLiteral("000009"));
        QVERIFY(placeholder > 0);
        QCOMPARE(grid->text(placeholder, gridColumn(HoldingsColumn::PurchaseDate)), dayText(40));
        QVERIFY(!entriesAt(grid, placeholder).contains(skip));
        int planned = -1;
        for (int row = 1; row < grid->gridRowCount() && planned < 0; ++row) {
            if (grid->text(row, gridColumn(HoldingsColumn::Code)) == QStringLiteral("000001") &&
                grid->text(row, gridColumn(HoldingsColumn::Source)) == QStringLiteral("定投"))
                planned = row;
        }
        QVERIFY(planned > 0);
        QVERIFY(entriesAt(grid, planned).contains(skip));

        const QString removeSale = QStringLiteral("shanchumaichu 删除这笔卖出");
        const int payout = rowOfCode(events, QStringLiteral("现金分红"), gridColumn(EventColumn::Kind));
        const int sale = rowOfCode(events, QStringLiteral("卖出"), gridColumn(EventColumn::Kind));
        QVERIFY(payout > 0 && sale > 0);
        QVERIFY(!entriesAt(events, payout).contains(removeSale));
        QVERIFY(entriesAt(events, sale).contains(removeSale));
        QVERIFY(!entriesAt(events, payout).contains(removeSale));
    }

    // A choice of "红利再投资" that cannot be stored leaves the entry as it was and says why.
    void reinvestmentThatCannotBeSavedIsUnticked()
    {
        LedgerWindowFixture fixture;
        QVERIFY(fixture.fill());
        QVERIFY(fixture.holdings.database.exec(QStringLiteral(
            "create trigger jammed before insert on fenhongfangshi begin select raise(abort, '磁盘已满'); end")));
        HoldingsWindow window(fixture.context);
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        grid->pickFund(rowOfCode(grid, QStringLiteral("000001")));
        QAction* reinvest = window.findChild<QAction*>(QStringLiteral("hongli"));
        QVERIFY(!reinvest->isChecked());
        reinvest->trigger();
        QVERIFY(!reinvest->isChecked());
        QVERIFY2(fixture.prompt.lastText().startsWith(QStringLiteral("不能保存 000001 的“红利再投资”选择：")),
                 qPrintable(fixture.prompt.lastText()));
        QVERIFY(fixture.prompt.lastText().contains(QStringLiteral("磁盘已满")));
    }

    // "定投计划": a plan starting in the future is refused; a plan is added, listed with its purchases
    // so far, and deleted after the question.
    void plansAreAddedAndDeleted()
    {
        LedgerWindowFixture fixture;
        QVERIFY(fixture.fill());
        PlanWindow window(fixture.context);
        QCOMPARE(window.objectName(), FormName::InvestmentPlans);
        QCOMPARE(window.windowTitle(), QStringLiteral("定投计划"));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("000001"));
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Text2"))->text(), QStringLiteral("甲"));
        window.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("300"));
        window.findChild<QDateEdit*>(QStringLiteral("DTPicker1"))->setDate(Today.addDays(1));
        auto* add = window.findChild<QPushButton*>(QStringLiteral("Command1"));
        add->click();
        QVERIFY(fixture.prompt.lastText().startsWith(QStringLiteral("定投开始日期")));
        QCOMPARE(grid->gridRowCount(), 1);

        window.findChild<QDateEdit*>(QStringLiteral("DTPicker1"))->setDate(Today.addDays(-50));
        add->click();
        QCOMPARE(grid->gridRowCount(), 2);
        QCOMPARE(grid->text(1, gridColumn(PlanColumn::Code)), QStringLiteral("000001"));
        QCOMPARE(grid->text(1, gridColumn(PlanColumn::Frequency)), QStringLiteral("每月"));
        QCOMPARE(fixture.host.reloaded, QStringList{FormName::Holdings});

        grid->setCurrentGridRow(1);
        fixture.prompt.questionAnswers.enqueue(true);
        window.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
        QCOMPARE(grid->gridRowCount(), 1);
        QCOMPARE(fixture.holdings.database.query(QStringLiteral("select count(*) from dingtoub")).value(0, 0).toInt(),
                 0);
    }
};

QTEST_MAIN(LedgerWindowsTest)
#include "LedgerWindowsTest.moc"
