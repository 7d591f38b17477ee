/*
 * Checks the main window's menu of web links. The first test finds the "wangzhi" menu and compares
 * its six submenus, their captions, object names and item captions, in order, with
 * expectedGroups(). The second triggers every item in menu order and compares the URLs that
 * RecordingDesktop received with the order of webLinkGroups(). It also checks that all the URLs
 * are valid http or https addresses, each on a host of its own, and that no prompt was shown.
 */
#include "WebLinks.h"
#include "MainWindow.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace {

// One submenu as the test expects it: its title, its object name and its item captions in menu
// order.
struct ExpectedGroup {
    QString caption;
    QString objectName;
    QStringList items;
};

// The groups hold 10, 9, 14, 12, 9 and 11 items, which is the total of 65 checked below.
QList<ExpectedGroup> expectedGroups()
{
    return {
        {"各托管银行网址",
         "tuoying",
         {"工商银行", "农业银行", "建设银行", "中国银行", "交通银行", "招商银行", "广发银行", "民生银行", "光大银行",
          "中信银行"}},
        {"基金管理公司b到f",
         "基金管理公司b到f",
         {"宝盈基金管理公司", "博时基金管理公司", "长城基金管理公司", "长盛基金管理公司", "长信基金管理公司",
          "大成基金基金管理公司", "东方基金管理公司", "东吴基金管理公司", "富国基金管理公司"}},
        {"基金管理公司g到h",
         "基金管理公司g到h",
         {"工银瑞信基金管理公司", "光大保德信基金管理公司", "广发基金管理公司", "国海富兰克林基金管理公司",
          "国联安基金管理公司", "国泰基金基金管理公司", "国投瑞银基金管理公司", "海富通基金管理公司",
          "华安基金管理公司", "华宝兴业基金管理有限公司", "华富基金管理有限公司", "华夏基金管理公司",
          "汇丰晋信基金管理公司", "汇添富基金管理公司"}},
        {"基金管理公司j到s",
         "基金管理公司j到s",
         {"嘉实基金管理公司", "建信基金管理公司", "交银施罗德基金管理公司", "金鹰基金管理公司", "景顺长城基金管理公司",
          "巨田基金管理公司", "南方基金管理公司", "诺安基金管理有限公司", "鹏华基金管理有限公司",
          "融通基金管理有限公司", "上投摩根基金管理公司", "申万巴黎基金管理公司"}},
        {"基金管理公司t到x",
         "基金管理公司t到x",
         {"泰达荷银基金管理有限公司", "泰信基金管理有限公司", "天弘基金管理有限公司", "天治基金管理有限公司",
          "万家基金管理有限公司", "新世纪基金管理有限公司", "信诚基金管理有限公司", "信达澳银基金管理有限公司",
          "兴业基金管理有限公司"}},
        {"基金管理公司y到z",
         "基金管理公司y到z",
         {"易方达基金管理有限公司", "益民基金管理有限公司", "银华基金管理有限公司", "银河基金管理有限公司",
          "友邦华泰基金管理有限公司", "招商基金管理有限公司", "中海基金管理有限公司", "中欧基金管理有限公司",
          "中信基金管理有限公司", "中银国际基金管理有限公司", "中邮创业基金管理有限公司"}},
    };
}

// Collects only the actions that carry a submenu. Plain items and separators of the menu are
// skipped, and the order is kept.
QList<QMenu*> submenus(QMenu* menu)
{
    QList<QMenu*> found;
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->menu())
            found.append(action->menu());
    }
    return found;
}

} // namespace

class WebLinksTest : public QObject
{
    Q_OBJECT

private slots:
    void menuListsTheInstitutionsInOrder()
    {
        TestDatabase fixture;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(fixture.settings(), prompt, session, desktop, FormCatalog{});
        QMenu* links = main.findChild<QMenu*>(QStringLiteral("wangzhi"));
        QVERIFY(links);
        QCOMPARE(links->title(), QStringLiteral("基金网址"));
        QVERIFY(links->menuAction()->isEnabled());
        // The top menu holds the six group submenus and nothing else.
        QCOMPARE(links->actions().size(), 6);

        const QList<QMenu*> groups = submenus(links);
        const QList<ExpectedGroup> expected = expectedGroups();
        QCOMPARE(groups.size(), expected.size());
        int items = 0;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            QCOMPARE(groups[i]->title(), expected[i].caption);
            QCOMPARE(groups[i]->objectName(), expected[i].objectName);
            QStringList captions;
            const auto actions = groups[i]->actions();
            for (QAction* action : actions) {
                // Each item's object name is its own caption, so an item can be found by the text
                // it shows.
                QCOMPARE(action->objectName(), action->text());
                QVERIFY(action->isEnabled());
                captions.append(action->text());
            }
            QCOMPARE(captions, expected[i].items);
            items += int(captions.size());
        }
        // The sum over all groups, 10+9+14+12+9+11.
        QCOMPARE(items, 65);
    }

    void everyItemOpensItsOwnWebSite()
    {
        TestDatabase fixture;
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        MainWindow main(fixture.settings(), prompt, session, desktop, FormCatalog{});
        QList<QUrl> listed;
        // The URLs in list order. The menu is triggered in the same order, so the comparison below
        // also checks that each item opens its own entry.
        for (const WebLinkGroup& group : webLinkGroups()) {
            for (const WebLink& link : group.links)
                listed.append(link.url);
        }

        const auto groups = submenus(main.findChild<QMenu*>(QStringLiteral("wangzhi")));
        for (QMenu* group : groups) {
            const auto actions = group->actions();
            for (QAction* action : actions)
                action->trigger();
        }
        QCOMPARE(desktop.opened, listed);
        QCOMPARE(desktop.opened.size(), 65);
        QSet<QUrl> distinct;
        QSet<QString> hosts;
        for (const QUrl& url : std::as_const(desktop.opened)) {
            QVERIFY2(url.isValid(), qPrintable(url.toString()));
            QVERIFY2(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"),
                     qPrintable(url.toString()));
            QVERIFY2(!url.host().isEmpty(), qPrintable(url.toString()));
            distinct.insert(url);
            hosts.insert(url.host());
        }
        QCOMPARE(distinct.size(), 65);
        // One URL per host. This is stricter than distinct URLs, so no two institutions share a
        // site.
        QCOMPARE(hosts.size(), 65);
        QVERIFY(prompt.shown.isEmpty());
    }
};

QTEST_MAIN(WebLinksTest)
#include "WebLinksTest.moc"
