#include "TrayClickState.h"

#include <QTest>

namespace {

const TrayWindowCondition VisibleMaximised{true, false, true};
const TrayWindowCondition VisibleNormal{true, false, false};
const TrayWindowCondition VisibleMinimised{true, true, false};
const TrayWindowCondition Hidden{false, false, false};
const TrayWindowCondition HiddenMinimised{false, true, false};

// One left click: the window as it is before the click, what the click asks, the click state after.
struct Click {
    TrayWindowCondition window;
    TrayWindowAction action;
    int stateAfter;
};

} // namespace

Q_DECLARE_METATYPE(TrayWindowCondition)
Q_DECLARE_METATYPE(TrayWindowAction)
Q_DECLARE_METATYPE(QList<Click>)

class TrayClickStateTest : public QObject
{
    Q_OBJECT

private slots:
    void leftClicksAlternate_data()
    {
        using A = TrayWindowAction;
        QTest::addColumn<QList<Click>>("clicks");
        QTest::newRow("first click hides even a visible window") << QList<Click>{{VisibleMaximised, A::Hide, -1}};
        QTest::newRow("second click brings it back maximised")
            << QList<Click>{{VisibleMaximised, A::Hide, -1}, {Hidden, A::ShowMaximised, 1}};
        QTest::newRow("after the menu hid it, the first click hides again")
            << QList<Click>{{Hidden, A::Hide, -1}, {Hidden, A::ShowMaximised, 1}};
        QTest::newRow("shown by other means, a click only resets the state")
            << QList<Click>{{VisibleMaximised, A::Hide, -1}, {VisibleNormal, A::None, 1}, {VisibleNormal, A::Hide, -1}};
        QTest::newRow("minimised window returns to its last state")
            << QList<Click>{{VisibleMinimised, A::Hide, -1}, {HiddenMinimised, A::ShowLastState, 1}};
        QTest::newRow("minimised by the user while the state is -1")
            << QList<Click>{{VisibleMaximised, A::Hide, -1}, {VisibleMinimised, A::ShowLastState, 1}};
        QTest::newRow("long run keeps alternating") << QList<Click>{{VisibleMaximised, A::Hide, -1},
                                                                    {Hidden, A::ShowMaximised, 1},
                                                                    {VisibleMaximised, A::Hide, -1},
                                                                    {Hidden, A::ShowMaximised, 1}};
    }
    void leftClicksAlternate()
    {
        QFETCH(QList<Click>, clicks);
        TrayClickState state;
        QCOMPARE(state.value(), 0);
        for (qsizetype i = 0; i < clicks.size(); ++i) {
            const Click& click = clicks.at(i);
            QVERIFY2(state.leftClick(click.window) == click.action, qPrintable(QStringLiteral("click %1").arg(i + 1)));
            QCOMPARE(state.value(), click.stateAfter);
        }
    }

    void restoreFromMenu_data()
    {
        QTest::addColumn<TrayWindowCondition>("window");
        QTest::addColumn<TrayWindowAction>("action");
        QTest::newRow("visible maximised goes to normal size") << VisibleMaximised << TrayWindowAction::RestoreNormal;
        QTest::newRow("visible normal stays") << VisibleNormal << TrayWindowAction::None;
        QTest::newRow("visible minimised returns") << VisibleMinimised << TrayWindowAction::ShowLastState;
        QTest::newRow("hidden comes back maximised") << Hidden << TrayWindowAction::ShowMaximised;
        QTest::newRow("hidden while minimised comes back maximised")
            << HiddenMinimised << TrayWindowAction::ShowMaximised;
    }
    void restoreFromMenu()
    {
        QFETCH(TrayWindowCondition, window);
        QFETCH(TrayWindowAction, action);
        QVERIFY(trayRestoreAction(window) == action);
    }
};

QTEST_GUILESS_MAIN(TrayClickStateTest)
#include "TrayClickStateTest.moc"
