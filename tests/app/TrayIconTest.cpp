#include "TrayIcon.h"
#include "MainWindow.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

struct Fixture {
    TestDatabase database;
    ScriptedPrompt prompt;
    SessionValues session;
    RecordingDesktop desktop;
};

void click(MainWindow& main)
{
    emit main.trayIcon()->icon()->activated(QSystemTrayIcon::Trigger);
}

} // namespace

class TrayIconTest : public QObject
{
    Q_OBJECT

private slots:
    void loadInstallsTheIconAndWritesTheMarker()
    {
        Fixture fixture;
        MainWindow main(fixture.database.settings(), fixture.prompt, fixture.session, fixture.desktop, FormCatalog{});
        QVERIFY(!main.trayIcon()->icon()->isVisible());
        main.load();
        QVERIFY(main.trayIcon()->icon()->isVisible());
        QVERIFY(!main.trayIcon()->icon()->icon().isNull());
        QCOMPARE(main.trayIcon()->icon()->contextMenu(), main.trayMenu());

        const QString marker = fixture.database.settings().fileInProgramFolder(QStringLiteral("read.ini"));
        QSettings ini(marker, QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("read/jintuopan")).toString(), QStringLiteral("1"));
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().simplified(), QByteArray("[read] jintuopan=1"));
    }

    void leftClicksHideAndBringBackMaximised()
    {
        Fixture fixture;
        MainWindow main(fixture.database.settings(), fixture.prompt, fixture.session, fixture.desktop, FormCatalog{});
        main.load();
        QVERIFY(main.isVisible());

        click(main);
        QVERIFY(!main.isVisible());
        click(main);
        QVERIFY(main.isVisible());
        QVERIFY(main.isMaximized());

        // A visible window with the state -1 only resets the state; the next click hides it.
        click(main);
        main.show();
        click(main);
        QVERIFY(main.isVisible());
        QCOMPARE(main.trayIcon()->clickState().value(), 1);
        click(main);
        QVERIFY(!main.isVisible());

        // Neither the right button nor the second press of a double click counts as a click.
        emit main.trayIcon()->icon()->activated(QSystemTrayIcon::Context);
        emit main.trayIcon()->icon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(!main.isVisible());
        QCOMPARE(main.trayIcon()->clickState().value(), -1);
    }

    void minimisedWindowReturnsToItsLastState()
    {
        Fixture fixture;
        MainWindow main(fixture.database.settings(), fixture.prompt, fixture.session, fixture.desktop, FormCatalog{});
        main.load();
        QCOMPARE(main.lastState(), 2);
        click(main);
        main.showMinimized();
        click(main);
        QVERIFY(main.isVisible());
        QVERIFY(!main.isMinimized());
        QVERIFY(main.isMaximized());
    }

    void showEntryRestoresOrBringsBack()
    {
        Fixture fixture;
        MainWindow main(fixture.database.settings(), fixture.prompt, fixture.session, fixture.desktop, FormCatalog{});
        main.load();
        QAction* show = main.trayMenu()->findChild<QAction*>(QStringLiteral("mnuTrayRestore"));
        QVERIFY(show);
        QCOMPARE(show->text(), QStringLiteral("显示"));

        QVERIFY(main.isMaximized());
        show->trigger();
        QVERIFY(main.isVisible());
        QVERIFY(!main.isMaximized());
        QCOMPARE(main.size(), QSize(938, 660));

        main.hide();
        show->trigger();
        QVERIFY(main.isVisible());
        QVERIFY(main.isMaximized());
        // The menu does not touch the click state.
        QCOMPARE(main.trayIcon()->clickState().value(), 0);
    }

    void trayEntryHidesOnlyWhereTheTrayCanBringItBack()
    {
        Fixture fixture;
        MainWindow main(fixture.database.settings(), fixture.prompt, fixture.session, fixture.desktop, FormCatalog{});
        main.load();
        QAction* toTray = main.findChild<QAction*>(QStringLiteral("进入托盘"));
        QVERIFY(toTray);
        QVERIFY(toTray->isEnabled());
        toTray->trigger();
        if (TrayIcon::isAvailable()) {
            QVERIFY(!main.isVisible());
            // The click state was not told: the first click hides again, the second brings it back.
            click(main);
            QVERIFY(!main.isVisible());
            click(main);
            QVERIFY(main.isVisible());
        } else {
            // Without a notification area a hidden window could never come back.
            QVERIFY(main.isVisible());
            QVERIFY(main.isMinimized());
        }
    }

    void versionTimerRunsOnceAfterLoadAndFromTheMenu()
    {
        Fixture fixture;
        MainWindow main(fixture.database.settings(), fixture.prompt, fixture.session, fixture.desktop, FormCatalog{});
        QTimer* timer = main.versionTimer();
        QCOMPARE(timer->objectName(), QStringLiteral("Timer2"));
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isActive());
        main.load();
        QVERIFY(timer->isActive());
        timer->stop();
        QAction* newVersion = main.findChild<QAction*>(QStringLiteral("查看新版本"));
        QVERIFY(newVersion->isEnabled());
        newVersion->trigger();
        QVERIFY(timer->isActive());
    }
};

QTEST_MAIN(TrayIconTest)
#include "TrayIconTest.moc"
