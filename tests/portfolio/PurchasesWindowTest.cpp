/*
 * Drives the purchases window through its widgets, found by object name, against a
 * PortfolioFixture whose database, prompt and host record what the window did. Tests seed the
 * goumaib table, open the window from the menu (NoFund) or for one fund, and type into the
 * calculator boxes Text1 to Text9 and the date combos. They then press buttons or fire
 * context-menu actions and compare the grid, the boxes, the prompts shown and the stored rows.
 * Prompt answers are queued before the action that asks. Mouse-driven tests show the window first
 * so that row rectangles exist.
 */
#include "PurchasesWindow.h"
#include "DropDownComboBox.h"
#include "FormNames.h"
#include "FundHistoryStore.h"
#include "FundListActions.h"
#include "FundMenu.h"
#include "LedgerBook.h"
#include "PortfolioFixture.h"
#include "ResultGrid.h"
#include "ValueText.h"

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
        // The doubled quote in the SQL stores a name containing one apostrophe. The second row
        // sets only date, code, name and buy value, so its amount stays null. Only 000001 is added
        // as a known fund.
        return fixture.addFund(QStringLiteral("000001"), QStringLiteral("华夏成长")) &&
               fixture.database.execScript(QStringLiteral(
                   "insert into goumaib values ('2008-03-07 00:00:00', '000001', '华夏成长', 1000, 1.5, 0.5, 1, 1.2, "
                   "176.09);"
                   "insert into goumaib (riqi, code, name, goujinzhi) values ('2009-11-05 00:00:00', '110011', "
                   "'易方达''中小盘', 2.5);"));
    }

    // Reading falls back from line edit to combo box. An absent widget yields a visible marker
    // text, so a failing comparison names the missing box.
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

    // The six blanks go to Text1..Text6 in calculator order: amount, subscription fee, buy value,
    // sell value, redemption fee and the amount repeated. blanks needs at least six entries.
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
        // The third argument fixes the date the window treats as today, so the date combos and the
        // end of the year list can be checked.
        PurchasesWindow window(fixture.context, NoFund, QDate(2026, 3, 7));
        QCOMPARE(window.objectName(), QStringLiteral("Form5"));
        QCOMPARE(window.windowTitle(), QStringLiteral("购买基金管理"));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        // The three grid rows are the header plus the two purchases. The 2009 purchase (rowid 2)
        // is on row 1 and is the one selected, and amounts show with two decimals.
        QCOMPARE(grid->gridRowCount(), 3);
        QCOMPARE(grid->text(0, 1), QStringLiteral("ID"));
        QCOMPARE(grid->text(1, 3), QStringLiteral("110011"));
        QCOMPARE(grid->text(2, 5), QStringLiteral("1000.00"));
        QCOMPARE(window.selectedPurchaseId(), 2);
        for (const char* box : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9"})
            QCOMPARE(text(&window, box), QString());
        // The purchase date starts at today, and today's year is offered.
        QCOMPARE(text(&window, "Combo1"), QStringLiteral("2026"));
        QCOMPARE(text(&window, "Combo2"), QStringLiteral("03"));
        // The month is zero-padded but the day is not: 03 against 7.
        QCOMPARE(text(&window, "Combo3"), QStringLiteral("7"));
        auto* year = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
        QCOMPARE(year->itemText(year->count() - 1), QStringLiteral("2026"));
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
        PurchasesWindow window(fixture.context, NoFund);
        auto* button = window.findChild<QPushButton*>(QStringLiteral("Command10"));
        QCOMPARE(button->text(), QStringLiteral("持仓收益"));
        button->click();
        trigger(&window, "kkchicang");
        // The button and the last menu entry each ask the host to open the holdings form once, so
        // two openings are recorded.
        QCOMPARE(fixture.host.opened, QStringList(2, QStringLiteral("FormHoldings")));
    }

    void openedForAFundCopiesTheFirstRecord()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        // Opened for 110011, the calculator is filled from that fund's purchase: the code, the
        // name with its apostrophe, buy value 2.5 and the 2009-11-05 date split over the three
        // combos.
        PurchasesWindow window(fixture.context, FundRef{QStringLiteral("110011")});
        QCOMPARE(text(&window, "Text8"), QStringLiteral("110011"));
        QCOMPARE(text(&window, "Text9"), QStringLiteral("易方达'中小盘"));
        QCOMPARE(text(&window, "Text3"), QStringLiteral("2.5"));
        QCOMPARE(text(&window, "Combo1"), QStringLiteral("2009"));
        QCOMPARE(text(&window, "Combo2"), QStringLiteral("11"));
        QCOMPARE(text(&window, "Combo3"), QStringLiteral("5"));
    }

    void calculatesAndRefuses()
    {
        PortfolioFixture fixture;
        PurchasesWindow window(fixture.context, NoFund);
        // 1000 at a 1.5 % fee buys 985 shares at 1; sold at 1.2 less 0.5 % they give 1176.09, a
        // profit of 176.09. With buy and sell values swapped: 985 ÷ 1.2 × 1 × 0.995 − 1000 =
        // −183.27.
        fillCalculator(&window, {"1000", "1.5", "1", "1.2", "0.5", "1000"});
        click(&window, "Command9");
        QCOMPARE(text(&window, "Text7"), QStringLiteral("176.09"));
        fillCalculator(&window, {"1000", "1.5", "1.2", "1", "0.5", "1000"});
        click(&window, "Command9");
        QCOMPARE(text(&window, "Text7"), QStringLiteral("-183.27"));
        // 100000000 ÷ 1 × 1.9999999 − 100000000 = 99999990. The box must also be wide enough for
        // the widest eight-digit loss shown with two decimals.
        fillCalculator(&window, {"100000000", "0", "1", "1.9999999", "0", "100000000"});
        click(&window, "Command9");
        auto* profit = window.findChild<QLineEdit*>(QStringLiteral("Text7"));
        QCOMPARE(profit->text(), QStringLiteral("99999990.00"));
        QVERIFY(profit->width() >= profit->fontMetrics().horizontalAdvance(QStringLiteral("-99999999.99")));
        fillCalculator(&window, {"1000", "1.5", "1", "1.2", "0.5", "1000"});
        click(&window, "Command9");
        // With Text6 cleared the two amount blanks no longer agree, so the calculation is refused.
        setText(&window, "Text6", QString());
        click(&window, "Command9");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("第一和第六个空填购买总金额,必须相同!"));
        // Here Text1 and Text6 are both empty and so agree, which leaves the zero buy value as the
        // refusal reported. The profit box keeps the last good result, and calculating never
        // writes a row.
        fillCalculator(&window, {"", "1.5", "", "1.2", "0.5", ""});
        click(&window, "Command9");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("第三个空填购买日净值,不能为０!"));
        QCOMPARE(text(&window, "Text7"), QStringLiteral("176.09"));
        QCOMPARE(fixture.database.query(QStringLiteral("select * from goumaib")).rowCount(), 0);
    }

    // Each case: how the window was opened, which listed row (1 = newest) was double-clicked into the
    // calculator (0: none), the code typed and the figures saved, how often 保存 was pressed and the
    // answer to the add question; then every record as "rowid code name amount".
    void saveNeverReplacesAnotherFundsPurchase_data()
    {
        QTest::addColumn<QString>("openedFor");
        QTest::addColumn<int>("filledRow");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("records");
        // An empty code makes FundRef{openedFor} open the window as if from the menu.
        const QString menu; // opened from the menu
        const QString saved = QStringLiteral("保存完毕。");
        const QString ask = QStringLiteral("该代码在购买列表中不存在，添加吗？");
        const QString first = QStringLiteral("1 000001 华夏成长 1000");
        // The second record's amount is null, so its line ends in a blank after the name.
        const QString second = QStringLiteral("2 110011 易方达'中小盘 ");
        // Row 2 of the listing is the older 000001 purchase (rowid 1), the one double-clicked into
        // the calculator.
        QTest::newRow("same code updates the copied record")
            << menu << 2 << "000001" << 1 << false << QStringList{saved}
            << QStringList{"1 000001 华夏成长 3000", second};
        // 110011 is not a fund the fixture added, so the new row keeps the name left in the box
        // from the copied record.
        QTest::newRow("other listed code adds a purchase") << menu << 2 << "110011" << 1 << false << QStringList{saved}
                                                           << QStringList{first, second, "3 110011 华夏成长 3000"};
        QTest::newRow("window from the menu adds a purchase")
            << menu << 0 << "000001" << 1 << false << QStringList{saved}
            << QStringList{first, second, "3 000001 华夏成长 3000"};
        QTest::newRow("typed figures saved twice are two purchases")
            << menu << 0 << "000001" << 2 << false << QStringList{saved, saved}
            << QStringList{first, second, "3 000001 华夏成长 3000", "4 000001 华夏成长 3000"};
        QTest::newRow("a copied record saved twice stays one")
            << menu << 2 << "000001" << 2 << false << QStringList{saved, saved}
            << QStringList{"1 000001 华夏成长 3000", second};
        QTest::newRow("window for a fund updates the record it copied")
            << "110011" << 0 << "110011" << 1 << false << QStringList{saved}
            << QStringList{first, "2 110011 易方达'中小盘 3000"};
        QTest::newRow("window for a fund, another fund's code")
            << "110011" << 0 << "000001" << 1 << false << QStringList{saved}
            << QStringList{first, second, "3 000001 华夏成长 3000"};
        QTest::newRow("unlisted code, answered OK") << menu << 2 << "161725" << 1 << true << QStringList{ask, saved}
                                                    << QStringList{first, second, "3 161725 华夏成长 3000"};
        // Cancel adds nothing: the table keeps its two seeded rows.
        QTest::newRow("unlisted code, answered Cancel")
            << menu << 2 << "161725" << 1 << false << QStringList{ask, saved} << QStringList{first, second};
    }
    void saveNeverReplacesAnotherFundsPurchase()
    {
        QFETCH(QString, openedFor);
        QFETCH(int, filledRow);
        QFETCH(QString, code);
        QFETCH(int, presses);
        QFETCH(bool, answer);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, records);
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        PurchasesWindow window(fixture.context, FundRef{openedFor});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        if (filledRow > 0) {
            // Grid row 0 is the header, so listed row n is model row n − 1. The click selects the
            // row and the double-click copies it into the calculator.
            const QPoint row = grid->visualRect(grid->model()->index(filledRow - 1, 4)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row);
        }
        setText(&window, "Text8", code);
        fillCalculator(&window, {"3000", "1.5", "1", "1.2", "0.5", "3000"});
        setText(&window, "Combo1", QStringLiteral("2010"));
        setText(&window, "Combo2", QStringLiteral("5"));
        setText(&window, "Combo3", QStringLiteral("6"));
        // A single answer is queued; only the unlisted-code cases expect the add question to be
        // asked.
        fixture.prompt.questionAnswers.enqueue(answer);
        for (int press = 0; press < presses; ++press) {
            // Every save of a window opened for a fund copies the newest record back in; type again.
            setText(&window, "Text8", code);
            setText(&window, "Text1", QStringLiteral("3000"));
            click(&window, "Command1");
        }
        QCOMPARE(fixture.prompt.texts(), prompts);
        QStringList stored;
        const QueryResult rows =
            fixture.database.query(QStringLiteral("select rowid, code, name, zongjine from goumaib order by rowid"));
        // A null amount becomes an empty field, and QString::number prints 3000.0 as 3000.
        for (const QVariantList& row : rows.rows)
            stored.append(QStringList{row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
                                      row.at(3).isNull() ? QString() : QString::number(row.at(3).toDouble())}
                              .join(' '));
        QCOMPARE(stored, records);
    }

    void savesTheDateAndRefusesBadInput()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        PurchasesWindow window(fixture.context, NoFund);

        fixture.prompt.questionAnswers.enqueue(true);
        setText(&window, "Text8", QStringLiteral("161725"));
        fillCalculator(&window, {"500", "1", "2", "2.2", "0", "500"});
        // Opened from the menu with the unlisted code 161725, so the queued true answers the add
        // question.
        setText(&window, "Text7", QStringLiteral("45"));
        setText(&window, "Text9", QStringLiteral("招商'白酒"));
        setText(&window, "Combo1", QStringLiteral("2010"));
        setText(&window, "Combo2", QStringLiteral("4"));
        setText(&window, "Combo3", QStringLiteral("31"));
        // A day the month does not have is refused, never moved into the next month.
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("购买日期不存在：2010年4月只有30天。"));
        QCOMPARE(fixture.database.query(QStringLiteral("select * from goumaib")).rowCount(), 2);
        setText(&window, "Combo3", QStringLiteral("30"));
        click(&window, "Command1");
        // The date is stored as text with a midnight time and the apostrophe in the name is kept.
        // The typed profit 45 is stored rather than the 50 the figures give (500 ÷ 2 × 2.2 − 500).
        QCOMPARE(fixture.database
                     .query(QStringLiteral("select riqi, name, zongjine, shuhuifei, shujinzhi, shouyi "
                                           "from goumaib where code='161725'"))
                     .rows,
                 (QList<QVariantList>{{"2010-04-30 00:00:00", "招商'白酒", 500.0, 0.0, 2.2, 45.0}}));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        // The new purchase adds a grid row and becomes the selection, rowid 3.
        QCOMPARE(grid->gridRowCount(), 4);
        QCOMPARE(window.selectedPurchaseId(), 3);

        // Bad input gets an answer and writes nothing.
        setText(&window, "Combo2", QStringLiteral("十三"));
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("购买日期不正确，请填写年、月、日。"));
        // The month still holds the bad text when the code is cleared, so getting the code answer
        // shows that the code is checked before the date.
        setText(&window, "Text8", QString());
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("请填写基金代码。"));
        QCOMPARE(fixture.database.query(QStringLiteral("select * from goumaib")).rowCount(), 3);
    }

    // A unit value stored with four decimals by the add action is copied, computed with and saved back as
    // stored, while the grid shows it with two.
    void fourDecimalUnitValueKeepsItsPrecision()
    {
        PortfolioFixture fixture;
        // The unit value 1.23449 is stored by the add action as 1.2345. The calculator shows that
        // value while the grid's column 8 rounds it to 1.23.
        QVERIFY(fixture.addFund(QStringLiteral("000001"), QStringLiteral("华夏成长"), 1.23449));
        addToPurchases(fixture.context, FundRef{QStringLiteral("000001"), QStringLiteral("华夏成长")});
        QCOMPARE(fixture.host.shown, QStringList{QStringLiteral("Form5")});

        // The window opens for the fund the add action handed to the host.
        PurchasesWindow window(fixture.context, fixture.host.shownFunds.value(0));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        QCOMPARE(grid->text(1, 8), QStringLiteral("1.23"));
        QCOMPARE(text(&window, "Text3"), QStringLiteral("1.2345"));
        for (const auto& [box, figure] :
             {std::pair{"Text1", "10000"}, std::pair{"Text2", "0"}, std::pair{"Text4", "1.3456"},
              std::pair{"Text5", "0"}, std::pair{"Text6", "10000"}})
            setText(&window, box, QString::fromLatin1(figure));
        click(&window, "Command9");
        // With no fees the profit is 10000 ÷ 1.2345 × 1.3456 − 10000, about 899.96, which must
        // appear in Text7 and be stored.
        const double profit = 10000 / 1.2345 * 1.3456 - 10000;
        QVERIFY(qAbs(profit - 899.96) < 0.005);
        QCOMPARE(text(&window, "Text7"), QStringLiteral("899.96"));
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.texts(), QStringList{QStringLiteral("保存完毕。")});
        QCOMPARE(
            fixture.database.query(QStringLiteral("select count(*), goujinzhi, shujinzhi, shouyi from goumaib")).rows,
            (QList<QVariantList>{{qlonglong(1), 1.2345, 1.3456, 899.96}}));
    }

    // A purchase that a recorded sale sells from is neither deleted nor lowered, and the user is told which
    // sale relies on it; once the sale is gone it can be. Every change made has an open holdings window
    // value the purchases again.
    void aPurchaseASaleReliesOnIsKept()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        {
            // 1000 of 000001 on Friday 7 March 2008 at 1.00 after a fee of 1.5 %: 985 shares, 900 sold on Monday.
            Database db = fixture.database.open();
            FundHistoryStore store(db);
            // The history gives unit values for both days, and the sale of 900 shares on 10 March
            // draws on the 985 bought.
            QVERIFY(store.replace(QStringLiteral("000001"), {{QDate(2008, 3, 7), 1.0}, {QDate(2008, 3, 10), 1.2}},
                                  QDateTime(QDate(2008, 3, 10), QTime(20, 0))));
            LedgerBook book(db);
            QVERIFY(book.addSale({0, QStringLiteral("000001"), QDate(2008, 3, 10), 900.0, 0}));
        }
        PurchasesWindow window(fixture.context, NoFund);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));
        // The purchase of 000001 is listed second; a reload selects the first row again.
        const auto pickPurchase = [&window, grid] {
            const QPoint row = grid->visualRect(grid->model()->index(1, 4)).center();
            QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, row);
            window.findChild<FundMenu*>(QStringLiteral("kuaimenu"))->hide();
            return window.selectedPurchaseId() == 1;
        };
        QVERIFY(pickPurchase());
        const QString reliedOn =
            QStringLiteral("2008-03-10 卖出的 900.00 份要用到它的份额。请先在“持仓收益”的交易记录中删除这笔卖出。");
        // Reads the stored amount of rowid 1 to show that refused changes left it at 1000.
        const auto amount = [&fixture] {
            return fixture.database.query(QStringLiteral("select zongjine from goumaib where rowid=1")).value(0, 0);
        };

        fixture.prompt.questionAnswers << true;
        trigger(&window, "yigoushanchu");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("不能删除这笔购买：") + reliedOn);
        QCOMPARE(amount(), QVariant(1000.0));

        QVERIFY(pickPurchase());
        trigger(&window, "kkxianshi");
        // 500 would buy 500 × (1 − 1.5 %) = 492.5 shares, fewer than the 900 sold, so the change
        // is refused and nothing is reloaded.
        setText(&window, "Text1", QStringLiteral("500"));
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("不能这样修改这笔购买：") + reliedOn);
        QCOMPARE(amount(), QVariant(1000.0));
        QCOMPARE(fixture.host.reloaded, QStringList{});

        QVERIFY(pickPurchase());
        trigger(&window, "kkxianshi");
        // 2000 buys 1970 shares, enough for the sale, so the change is saved and the holdings form
        // is asked to reload.
        setText(&window, "Text1", QStringLiteral("2000"));
        click(&window, "Command1");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("保存完毕。"));
        QCOMPARE(amount(), QVariant(2000.0));
        QCOMPARE(fixture.host.reloaded, QStringList{FormName::Holdings});

        {
            Database db = fixture.database.open();
            LedgerBook book(db);
            // With the sale removed, no sale relies on the purchase any more. The delete goes
            // through, leaving only rowid 2 and a second reload.
            QVERIFY(book.removeSale(1));
        }
        QVERIFY(pickPurchase());
        fixture.prompt.questionAnswers << true;
        trigger(&window, "yigoushanchu");
        QCOMPARE(fixture.database.query(QStringLiteral("select rowid from goumaib")).rows, QList<QVariantList>{{2}});
        QCOMPARE(fixture.host.reloaded, (QStringList{FormName::Holdings, FormName::Holdings}));
    }

    void pickCopiesAndDeletes()
    {
        PortfolioFixture fixture;
        QVERIFY(addPurchases(fixture));
        PurchasesWindow window(fixture.context, NoFund);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<ResultGrid*>(QStringLiteral("MSHFlexGrid1"));

        const QPoint secondRow = grid->visualRect(grid->model()->index(1, 4)).center();
        // A right-click selects the row and hands its fund, with the purchase's rowid, to the
        // context menu. The menu is hidden so the test can go on.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, secondRow);
        auto* menu = window.findChild<FundMenu*>(QStringLiteral("kuaimenu"));
        menu->hide();
        QCOMPARE(menu->fund(), (FundRef{QStringLiteral("000001"), QStringLiteral("华夏成长"), 1}));
        QCOMPARE(window.selectedPurchaseId(), 1);
        // The menu entry copies the selected purchase into the calculator, including the stored
        // profit and the unpadded day.
        trigger(&window, "kkxianshi");
        QCOMPARE(text(&window, "Text1"), QStringLiteral("1000"));
        QCOMPARE(text(&window, "Text6"), QStringLiteral("1000"));
        QCOMPARE(text(&window, "Text5"), QStringLiteral("0.5"));
        QCOMPARE(text(&window, "Text7"), QStringLiteral("176.09"));
        QCOMPARE(text(&window, "Combo3"), QStringLiteral("7"));

        const QPoint firstRow = grid->visualRect(grid->model()->index(0, 4)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, firstRow);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, firstRow);
        QCOMPARE(window.selectedPurchaseId(), 2);
        QCOMPARE(menu->fund(), (FundRef{QStringLiteral("110011"), QStringLiteral("易方达'中小盘"), 2}));
        QCOMPARE(text(&window, "Text8"), QStringLiteral("110011"));

        // Adds the selected fund, by now 110011, to the watch list.
        trigger(&window, "kkjiaguanzhu");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("加入成功!"));

        // Delete, answered Cancel, then OK twice until the list is empty.
        trigger(&window, "yigoushanchu");
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("确实要删除吗?"));
        // With no answer queued the delete is declined, and the grid still holds the header and
        // both purchases.
        QCOMPARE(grid->gridRowCount(), 3);
        fixture.prompt.questionAnswers << true << true;
        trigger(&window, "yigoushanchu");
        QCOMPARE(grid->gridRowCount(), 2);
        // Deleting rowid 2 moves the selection to the remaining purchase, rowid 1.
        QCOMPARE(window.selectedPurchaseId(), 1);
        trigger(&window, "yigoushanchu");
        QCOMPARE(fixture.database.query(QStringLiteral("select * from goumaib")).rowCount(), 0);
        // An empty table still leaves grid row 1 in place, with every cell blank.
        for (int column = 0; column < grid->gridColumnCount(); ++column)
            QCOMPARE(grid->text(1, column), QString());
    }

    void datesAndNameLookUp()
    {
        PortfolioFixture fixture;
        QVERIFY(fixture.addFund(QStringLiteral("000001"), QStringLiteral("华夏成长")));
        PurchasesWindow window(fixture.context, NoFund);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        setText(&window, "Text9", QStringLiteral("手填"));
        // Five digits match no fund, so the typed name stays. The trailing blank in "000001 " is
        // ignored when the name is looked up.
        setText(&window, "Text8", QStringLiteral("00000"));
        QCOMPARE(text(&window, "Text9"), QStringLiteral("手填"));
        setText(&window, "Text8", QStringLiteral("000001 "));
        QCOMPARE(text(&window, "Text9"), QStringLiteral("华夏成长"));

        auto* month = window.findChild<DropDownComboBox*>(QStringLiteral("Combo2"));
        auto* day = window.findChild<DropDownComboBox*>(QStringLiteral("Combo3"));
        setText(&window, "Combo3", QStringLiteral("31"));
        // Day 31 does not fit the second month, so choosing it pulls the day down to 28. The popup
        // then lists 28 days, with 28 still current.
        month->setCurrentIndex(1);
        emit month->activated(1);
        QCOMPARE(day->currentText(), QStringLiteral("28"));
        day->showPopup();
        QCOMPARE(day->count(), 28);
        QCOMPARE(day->currentText(), QStringLiteral("28"));
        day->hidePopup();
        // A month of 13 has no days to list.
        setText(&window, "Combo2", QStringLiteral("13"));
        day->showPopup();
        QCOMPARE(day->count(), 0);
        day->hidePopup();

        // Typing keeps what was typed; the list's own text is taken once typing ends.
        month->lineEdit()->clear();
        QTest::keyClicks(month->lineEdit(), QStringLiteral("1"));
        QCOMPARE(month->currentText(), QStringLiteral("1"));
        QTest::keyClick(month->lineEdit(), Qt::Key_Return);
        QCOMPARE(month->currentText(), QStringLiteral("01"));
        month->lineEdit()->clear();
        QTest::keyClicks(month->lineEdit(), QStringLiteral("12"));
        QTest::keyClick(month->lineEdit(), Qt::Key_Return);
        QCOMPARE(month->currentText(), QStringLiteral("12"));
    }
};

QTEST_MAIN(PurchasesWindowTest)
#include "PurchasesWindowTest.moc"
