#include "PurchasesWindow.h"
#include "DropDownComboBox.h"
#include "PortfolioFixture.h"
#include "ResultGrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

class PurchasesWindowTest : public QObject
{
    Q_OBJECT

private:
    // Two purchases; the later one is listed first.
    static bool addPurchases(const PortfolioFixture& fixture)
    {
        return fixture.addFund(QStringLiteral("000001"), QStringLiteral("华夏成长")) &&
               fixture.database.execScript(QStringLiteral(
                   "insert into goumaib values ('2008-03-07 00:00:00', '000001', '华夏成长', 1000, 1.5, 0.5, 1, 1.2, "
                   "176.09);"
                   "insert into goumaib (riqi, code, name, goujinzhi) values ('2009-11-05 00:00:00', '110011', "
                   "'易方达''中小盘', 2.5);"));
    }

    static QString text(QWidget* window, const char* name)
    {
        if (auto* box = window->findChild<QLineEdit*>(QLatin1String(name)))
            return box->text();
        if (auto* combo = window->findChild<QComboBox*>(QLatin1String(name)))
            return combo->currentText();
        return QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    static void setText(QWidget* window, const char* name, const QString& value)
    {
        if (auto* box = window->findChild<QLineEdit*>(QLatin1String(name)))
            box->setText(value);
        else
            window->findChild<QComboBox*>(QLatin1String(name))->setEditText(value);
    }

    static void click(QWidget* window, const char* name)
    {
        window->findChild<QPushButton*>(QLatin1String(name))->click();
    }

    static void trigger(QWidget* window, const char* item)
    {
        window->findChild<QAction*>(QLatin1String(item))->trigger();
    }

    static void fillCalculator(QWidget* window, const QStringList& blanks)
    {
        const char* names[] = {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6"};
        for (int i = 0; i < 6; ++i)
            setText(window, names[i], blanks.at(i));
    }

private slots:
    void openedFromTheMenuLeavesTheCalculatorEmpty()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        fixture.session.selectedCode = PurchasedFundsMarker;
        PurchasesWindow window(fixture.context);
        QCOMPARE(window.objectName(), QStringLiteral("Form5"));
        QCOMPARE(window.windowTitle(), QStringLiteral("购买基金管理"));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QCOMPARE(grid->gridRowCount(), 3);
        QCOMPARE(grid->text(0, 1), QStringLiteral("ID"));
        QCOMPARE(grid->text(1, 3), QStringLiteral("110011"));
        QCOMPARE(grid->text(2, 5), QStringLiteral("1000.00"));
        QCOMPARE(fixture.session.selectedPurchaseId, 2);
        for (const char* box : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9"})
            QCOMPARE(text(&window, box), QString());
        QCOMPARE(text(&window, "Combo1"), QStringLiteral("2007"));
        QCOMPARE(text(&window, "Combo2"), QStringLiteral("01"));
        QCOMPARE(text(&window, "Combo3"), QStringLiteral("01"));
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Text3"))->toolTip(), QStringLiteral("购买日累计净值"));
        QVERIFY(window.findChild<QLineEdit*>(QStringLiteral("Text7"))->font().bold());
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("请把购买基金的信息填完整再计算并保存："));
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("Label18"))->text().startsWith(QStringLiteral("    说明：")));

        QStringList items;
        for (QAction* action : window.findChild<QMenu*>(QStringLiteral("kuaimenu"))->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->objectName() + ' ' + action->text());
        QCOMPARE(items,
                 (QStringList{"kkxianshi 显示于计算公式", "yigoushanchu 从已购基金删除", "-", "kkgaikuang 查看基金概况",
                              "-", "kkjiaguanzhu 加入自选基金", "kkshuaxikj 刷新", "kkchicang 持仓收益"}));
    }

    // The holdings view opens from the button beside the calculator's and from the last menu entry.
    void opensTheHoldingsView()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        PurchasesWindow window(fixture.context);
        auto* button = window.findChild<QPushButton*>(QStringLiteral("Command10"));
        QCOMPARE(button->text(), QStringLiteral("持仓收益"));
        button->click();
        trigger(&window, "kkchicang");
        QCOMPARE(fixture.host.opened, QStringList(2, QStringLiteral("FormHoldings")));
    }

    void openedForAFundCopiesTheFirstRecord()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        fixture.session.selectedCode = QStringLiteral("110011");
        PurchasesWindow window(fixture.context);
        QCOMPARE(text(&window, "Text8"), QStringLiteral("110011"));
        QCOMPARE(text(&window, "Text9"), QStringLiteral("易方达'中小盘"));
        QCOMPARE(text(&window, "Text3"), QStringLiteral("2.50"));
        QCOMPARE(text(&window, "Combo1"), QStringLiteral("2009"));
        QCOMPARE(text(&window, "Combo2"), QStringLiteral("11"));
        QCOMPARE(text(&window, "Combo3"), QStringLiteral("5"));
    }

    void calculatesAndRefuses()
    {
        PortfolioFixture fixture;
        fixture.session.selectedCode = PurchasedFundsMarker;
        PurchasesWindow window(fixture.context);
        fillCalculator(&window, {"1000", "1.5", "1", "1.2", "0.5", "1000"});
        click(&window, "Command9");
        QCOMPARE(text(&window, "Text7"), QStringLiteral("176.09"));
        setText(&window, "Text6", QString());
        click(&window, "Command9");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("第一和第六个空填购买总金额,必须相同!"));
        fillCalculator(&window, {"", "1.5", "", "1.2", "0.5", ""});
        click(&window, "Command9");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("第三个空填购买日净值,不能为０!"));
        QCOMPARE(text(&window, "Text7"), QStringLiteral("176.09"));
        QCOMPARE(fixture.database.query(QStringLiteral("select * from goumaib")).rowCount(), 0);
    }

    void savesNewAndSelectedRecords()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        fixture.session.selectedCode = PurchasedFundsMarker;
        PurchasesWindow window(fixture.context);

        // An unlisted code, answered Cancel: nothing written, still reported.
        setText(&window, "Text8", QStringLiteral("161725"));
        fillCalculator(&window, {"500", "1", "2", "2.2", "0", "500"});
        setText(&window, "Text7", QStringLiteral("45"));
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.texts(), (QStringList{"该代码在购买列表中不存在，添加吗？", "保存完毕。"}));
        QCOMPARE(fixture.database.query(QStringLiteral("select * from goumaib")).rowCount(), 2);

        // Answered OK: a new record with the date of the date boxes.
        fixture.prompt.questionAnswers.enqueue(true);
        setText(&window, "Text8", QStringLiteral("161725"));
        setText(&window, "Text9", QStringLiteral("招商'白酒"));
        setText(&window, "Combo1", QStringLiteral("2010"));
        setText(&window, "Combo2", QStringLiteral("4"));
        setText(&window, "Combo3", QStringLiteral("31"));
        click(&window, "Command1");
        QCOMPARE(fixture.database
                     .query(QStringLiteral("select riqi, name, zongjine, shuhuifei, shujinzhi, shouyi "
                                           "from goumaib where code='161725'"))
                     .rows,
                 (QList<QVariantList>{{"2010-05-01 00:00:00", "招商'白酒", 500.0, 0.0, 2.2, 45.0}}));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QCOMPARE(grid->gridRowCount(), 4);
        QCOMPARE(fixture.session.selectedPurchaseId, 3);

        // A listed code saves over the selected record, here the one of another code.
        setText(&window, "Text8", QStringLiteral("000001"));
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("保存完毕。"));
        QCOMPARE(
            fixture.database.query(QStringLiteral("select rowid from goumaib where code='000001' order by rowid")).rows,
            (QList<QVariantList>{{1}, {3}}));
        QCOMPARE(fixture.database.query(QStringLiteral("select code from goumaib where rowid=2")).value(0, 0),
                 QVariant(QStringLiteral("110011")));

        // Bad input gets an answer and writes nothing.
        setText(&window, "Combo2", QStringLiteral("十三"));
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("购买日期不正确，请填写年、月、日。"));
        setText(&window, "Text8", QString());
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("请填写基金代码。"));
    }

    void pickCopiesAndDeletes()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        fixture.session.selectedCode = PurchasedFundsMarker;
        PurchasesWindow window(fixture.context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));

        const QPoint secondRow = grid->visualRect(grid->model()->index(1, 4)).center();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, secondRow);
        window.findChild<QMenu*>(QStringLiteral("kuaimenu"))->hide();
        QCOMPARE(fixture.session.selectedCode, QStringLiteral("000001"));
        QCOMPARE(fixture.session.selectedName, QStringLiteral("华夏成长"));
        QCOMPARE(fixture.session.selectedPurchaseId, 1);
        trigger(&window, "kkxianshi");
        QCOMPARE(text(&window, "Text1"), QStringLiteral("1000.00"));
        QCOMPARE(text(&window, "Text6"), QStringLiteral("1000.00"));
        QCOMPARE(text(&window, "Text5"), QStringLiteral("0.50"));
        QCOMPARE(text(&window, "Text7"), QStringLiteral("176.09"));
        QCOMPARE(text(&window, "Combo3"), QStringLiteral("7"));

        const QPoint firstRow = grid->visualRect(grid->model()->index(0, 4)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, firstRow);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, firstRow);
        QCOMPARE(fixture.session.selectedPurchaseId, 2);
        QCOMPARE(fixture.session.selectedCode, QStringLiteral("110011"));
        QCOMPARE(text(&window, "Text8"), QStringLiteral("110011"));

        trigger(&window, "kkjiaguanzhu");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("加入成功!"));

        // Delete, answered Cancel, then OK twice until the list is empty.
        trigger(&window, "yigoushanchu");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("确实要删除吗?"));
        QCOMPARE(grid->gridRowCount(), 3);
        fixture.prompt.questionAnswers << true << true;
        trigger(&window, "yigoushanchu");
        QCOMPARE(grid->gridRowCount(), 2);
        QCOMPARE(fixture.session.selectedPurchaseId, 1);
        trigger(&window, "yigoushanchu");
        QCOMPARE(fixture.database.query(QStringLiteral("select * from goumaib")).rowCount(), 0);
        for (int column = 0; column < grid->gridColumnCount(); ++column)
            QCOMPARE(grid->text(1, column), QString());
    }

    void datesAndNameLookUp()
    {
        PortfolioFixture fixture;
        QVERIFY(fixture.addFund(QStringLiteral("000001"), QStringLiteral("华夏成长")));
        fixture.session.selectedCode = PurchasedFundsMarker;
        PurchasesWindow window(fixture.context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        setText(&window, "Text9", QStringLiteral("手填"));
        setText(&window, "Text8", QStringLiteral("00000"));
        QCOMPARE(text(&window, "Text9"), QStringLiteral("手填"));
        setText(&window, "Text8", QStringLiteral("000001 "));
        QCOMPARE(text(&window, "Text9"), QStringLiteral("华夏成长"));

        auto* month = window.findChild<DropDownComboBox*>(QStringLiteral("Combo2"));
        auto* day = window.findChild<DropDownComboBox*>(QStringLiteral("Combo3"));
        setText(&window, "Combo3", QStringLiteral("31"));
        month->setCurrentIndex(1);
        emit month->activated(1);
        QCOMPARE(day->currentText(), QStringLiteral("28"));
        day->showPopup();
        QCOMPARE(day->count(), 28);
        QCOMPARE(day->currentText(), QStringLiteral("28"));
        day->hidePopup();
        setText(&window, "Combo2", QStringLiteral("13"));
        day->showPopup();
        QCOMPARE(day->count(), 0);
        day->hidePopup();
    }
};

QTEST_MAIN(PurchasesWindowTest)
#include "PurchasesWindowTest.moc"
