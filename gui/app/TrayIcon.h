#pragma once

#include "TrayClickState.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSystemTrayIcon>

#include <functional>

class QMenu;
class QWidget;

// The main window's icon in the notification area: a left click hides the window and the next one
// brings it back, a right click opens the tray menu. Shown by install(), removed by remove() and when
// the object goes.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // lastState answers the window's last state other than minimised (0 normal, 2 maximised);
    // normalSize is the window's size when it is restored from maximised.
    TrayIcon(QWidget* window, QMenu* menu, std::function<int()> lastState, QSize normalSize, QObject* parent = nullptr);

    // Whether the desktop has a notification area; without one a hidden window could not come back.
    static bool isAvailable();

    void install();
    void remove();
    QSystemTrayIcon* icon() const { return m_icon; }
    const TrayClickState& clickState() const { return m_clickState; }

    // A left click on the icon.
    void leftClick();
    // "显示" of the tray menu.
    void restoreFromMenu();
    // "托盘" of the menu bar: hides the window; where no notification area can bring it back the
    // window is minimised instead.
    void sendToTray();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    TrayWindowCondition condition() const;
    void apply(TrayWindowAction action);

    QPointer<QWidget> m_window;
    std::function<int()> m_lastState;
    QSize m_normalSize;
    QSystemTrayIcon* m_icon;
    TrayClickState m_clickState;
};
