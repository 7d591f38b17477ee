#include "MainWindow.h"
#include "AboutWindow.h"
#include "FormNames.h"
#include "FundChartWindow.h"
#include "FundListActions.h"
#include "Look.h"
#include "RecordingDesktop.h"
#include "ResultGrid.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

namespace {

// A catalog of plain windows that count how often each name was built and keep the code of the fund
// each was opened for.
FormCatalog countingCatalog(QHash<QString, int>& built, const QStringList& names)
{
    FormCatalog catalog;
    for (const QString& name : names) {
        catalog.insert(name, [&built, name](AppContext&, const FundRef& fund) -> QWidget* {
            auto* window = new QWidget;
            window->setObjectName(name);
            window->setProperty("instance", ++built[name]);
            window->setProperty("fundCode", fund.code);
            return window;
        });
    }
    return catalog;
}

QStringList hostedNames(MainWindow& main)
{
    QStringList names;
    const auto subWindows = main.workingArea()->subWindowList();
    for (QMdiSubWindow* subWindow : subWindows) {
        if (!subWindow->isHidden())
            names.append(subWindow->widget()->objectName());
    }
    names.sort();
    return names;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void menuBarHoldsEveryEntryInOrder()
    {
        TestDatabase fixture;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(fixture.settings(), prompt, session, desktop, FormCatalog{});
        QStringList captions;
        QStringList names;
        const auto actions = main.menuBar()->actions();
        for (QAction* action : actions) {
            captions.append(action->text());
            names.append(action->menu() ? action->menu()->objectName() : action->objectName());
        }
        QCOMPARE(captions, (QStringList{"托盘", "数据管理", "基金网址", "帮助", QString(17, QLatin1Char(' ')),
                                        "当日行情", "加权筛选法", "四四三三筛选法", "其他筛选法", "已购基金管理",
                                        "自选基金", "筛选回测", "持仓走势"}));
        QCOMPARE(names,
                 (QStringList{"进入托盘", "数据管理", "wangzhi", "帮助", "jiange", "当日行情", "ccjiaquan",
                              "ccsisisansan", "其他筛选法", "ccyigouguan", "自选基金", "cchuice", "ccchicangzoushi"}));
        QStringList dataEntries;
        for (QAction* action : main.findChild<QMenu*>(QStringLiteral("数据管理"))->actions())
            dataEntries.append(action->objectName());
        QCOMPARE(dataEntries, (QStringList{"下载数据", "备份数据库", "还原数据库"}));
        QStringList helpEntries;
        for (QAction* action : main.findChild<QMenu*>(QStringLiteral("帮助"))->actions())
            helpEntries.append(action->text());
        QCOMPARE(helpEntries, (QStringList{"帮助", "关于", "查看新版本"}));
        QStringList trayEntries;
        for (QAction* action : main.trayMenu()->actions())
            trayEntries.append(action->objectName());
        QCOMPARE(trayEntries, (QStringList{"mnuTrayRestore", "mnuTrayClose"}));
        // Entries whose windows are not available stay disabled.
        QVERIFY(!main.findChild<QAction*>(QStringLiteral("ccjiaquan"))->isEnabled());
    }

    void menuEntriesReplaceOrBringForward()
    {
        TestDatabase fixture;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        QHash<QString, int> built;
        MainWindow main(fixture.settings(), prompt, session, desktop,
                        countingCatalog(built, {"Form7", "Form14", "Form5", "Form10"}));
        main.show();
        auto trigger = [&main](const char* name) { main.findChild<QAction*>(QString::fromUtf8(name))->trigger(); };

        trigger("ccjiaquan");
        trigger("ccjiaquan");
        QTRY_COMPARE(hostedNames(main), QStringList{"Form7"});
        QCOMPARE(built.value("Form7"), 2);
        QCOMPARE(main.windowsNamed("Form7").first()->property("instance").toInt(), 2);

        trigger("当日行情");
        trigger("当日行情");
        QCOMPARE(built.value("Form14"), 1);
        QCOMPARE(main.workingArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("Form14"));

        // The purchased funds of the menu are opened for no fund.
        trigger("ccyigouguan");
        QTRY_COMPARE(hostedNames(main), (QStringList{"Form14", "Form5", "Form7"}));
        QCOMPARE(main.windowsNamed("Form5").first()->property("fundCode").toString(), QString());
    }

    // Opened after other windows, the about box still opens whole, in the middle of the working area.
    void aboutBoxOpensCentred()
    {
        TestDatabase fixture;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        QHash<QString, int> built;
        FormCatalog catalog = countingCatalog(built, {"Form8"});
        catalog.insert(QStringLiteral("Form20"),
                       [](AppContext& context, const FundRef&) -> QWidget* { return new AboutWindow(context); });
        MainWindow main(fixture.settings(), prompt, session, desktop, catalog);
        main.resize(1000, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (int i = 0; i < 6; ++i)
            main.openAnotherForm(QStringLiteral("Form8"), NoFund);
        main.findChild<QAction*>(QStringLiteral("ccguanyuer"))->trigger();

        QTRY_VERIFY(!main.windowsNamed(QStringLiteral("Form20")).isEmpty());
        const QMdiSubWindow* about = main.workingArea()->activeSubWindow();
        QCOMPARE(about->widget()->objectName(), QStringLiteral("Form20"));
        const QRect area = main.workingArea()->viewport()->rect();
        QVERIFY2(area.contains(about->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(about->x())
                                                                  .arg(about->y())
                                                                  .arg(about->width())
                                                                  .arg(about->height())));
        QVERIFY(std::abs(about->geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(std::abs(about->geometry().center().y() - area.center().y()) <= 1);
    }

    void closeFormByNameClosesExactlyThatName()
    {
        TestDatabase fixture;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        QHash<QString, int> built;
        MainWindow main(fixture.settings(), prompt, session, desktop, countingCatalog(built, {"Form15", "Form1"}));
        main.show();
        main.openAnotherForm("Form15", NoFund);
        main.openAnotherForm("Form15", NoFund);
        main.openAnotherForm("Form1", NoFund);
        QWidget topLevel;
        topLevel.setObjectName(QStringLiteral("Form15"));
        topLevel.show();
        QCOMPARE(main.windowsNamed("Form15").size(), 3);

        main.closeFormByName(QStringLiteral("form15"));
        QCOMPARE(main.windowsNamed("Form15").size(), 3);
        main.closeFormByName(QStringLiteral("Form15"));
        QTRY_COMPARE(hostedNames(main), QStringList{"Form1"});
        QVERIFY(!topLevel.isVisible());
        QVERIFY(main.openAnotherForm(QStringLiteral("Form99"), NoFund) == nullptr);
    }

    // An add from a screening reaches the list windows that are already open, also when their list was
    // empty: the purchased funds come to the front showing the new record, the watch list shows its fund.
    void openListWindowsShowAnAddedFund()
    {
        TestDatabase fixture;
        QVERIFY(fixture.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue) "
                                            "values ('000001', '华夏成长', 1.2345)")));
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(fixture.settings(), prompt, session, desktop, quillmereForms());
        main.show();
        main.openForm(QStringLiteral("Form2"), NoFund);
        // Opened from the menu: for no fund.
        main.openForm(QStringLiteral("Form5"), NoFund);
        // Opened beside a maximised window, the purchased funds keep their design size.
        QMdiSubWindow* purchasesFrame = main.workingArea()->activeSubWindow();
        QVERIFY(!purchasesFrame->isMaximized());
        QCOMPARE(purchasesFrame->size(), QSize(twipsToPixels(11910), twipsToPixels(8085)));
        const auto grid = [&main](const char* form) {
            return main.windowsNamed(QString::fromLatin1(form)).value(0)->findChild<ResultGrid*>();
        };
        QCOMPARE(grid("Form5")->text(1, 3), QString());
        QCOMPARE(grid("Form2")->text(1, 1), QString());

        AppContext screening{fixture.settings(), prompt, session, main, desktop};
        const FundRef picked{QStringLiteral("000001"), QStringLiteral("华夏成长")};
        addToWatchList(screening, picked);
        addToPurchases(screening, picked);

        QCOMPARE(grid("Form2")->text(1, 1), QStringLiteral("000001"));
        QCOMPARE(grid("Form5")->text(1, 3), QStringLiteral("000001"));
        QWidget* purchases = main.windowsNamed(QStringLiteral("Form5")).value(0);
        QCOMPARE(main.workingArea()->activeSubWindow(), purchasesFrame);
        QCOMPARE(purchasesFrame->widget(), purchases);
        QCOMPARE(purchases->findChild<QLineEdit*>(QStringLiteral("Text3"))->text(), QStringLiteral("1.2345"));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("加入成功!")});
    }

    void fundGridsOfferTheNetValueChart()
    {
        TestDatabase fixture;
        QVERIFY(fixture.exec(QStringLiteral("insert into newguizongb (code, name, leibie, fengbi) values (?,?,1,2)"),
                             {QStringLiteral("000001"), QStringLiteral("华夏成长")}));
        QVERIFY(fixture.exec(QStringLiteral("insert into guanzhub (code, name, riqi, guanzhuchd) values (?,?,?,?)"),
                             {QStringLiteral("000001"), QStringLiteral("华夏成长"), QStringLiteral("2024-07-01"),
                              QStringLiteral("关注")}));
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(fixture.settings(), prompt, session, desktop, quillmereForms());
        main.show();
        main.openForm(QStringLiteral("Form2"), NoFund);
        QWidget* watchList = main.windowsNamed(QStringLiteral("Form2")).value(0);
        QVERIFY(watchList);
        auto* grid = watchList->findChild<ResultGrid*>();
        auto* menu = watchList->findChild<QMenu*>(QStringLiteral("kuaimenu"));
        QCOMPARE(grid->text(1, 1).trimmed(), QStringLiteral("000001"));

        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, cell.center());
        QTRY_VERIFY(menu->isVisible());
        QAction* entry = menu->actions().constLast();
        QCOMPARE(entry->objectName(), QStringLiteral("kkjingzhizoushi"));
        QCOMPARE(entry->text(), QStringLiteral("查看净值走势"));
        entry->trigger();
        menu->hide();

        QTRY_VERIFY(!main.windowsNamed(FormName::FundChart).isEmpty());
        auto* chart = main.windowsNamed(FormName::FundChart).constFirst();
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("fundLabel"))->text(), QStringLiteral("000001  华夏成长"));
    }

    void helpOpensOurHelpPage()
    {
        TestDatabase fixture;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(fixture.settings(), prompt, session, desktop, FormCatalog{});
        main.findChild<QAction*>(QStringLiteral("cchelp"))->trigger();
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().toLocalFile(), fixture.folder() + QStringLiteral("Quillmere帮助.html"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
