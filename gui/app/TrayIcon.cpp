/*
 * Wraps a QSystemTrayIcon and turns its left clicks, and the tray menu's restore item, into
 * changes to the main window. Each request reads the window's condition (visible, minimised,
 * maximised). TrayClickState or trayRestoreAction then picks a TrayWindowAction from it, and
 * apply() carries that action out on the window. The window is held through a QPointer, so the
 * window actions do nothing once the window has been destroyed.
 */
#include "TrayIcon.h"

#include "Look.h"

#include <QIcon>
#include <QMenu>
#include <QWidget>

// The icon is created with this object as its Qt parent, so it is deleted together with the
// TrayIcon.
TrayIcon::TrayIcon(QWidget* window, QMenu* menu, std::function<int()> lastState, QSize normalSize, QObject* parent)
    : QObject(parent), m_window(window), m_lastState(std::move(lastState)), m_normalSize(normalSize),
      m_icon(new QSystemTrayIcon(this))
{
    m_icon->setObjectName(QStringLiteral("trayIcon"));
    m_icon->setIcon(programIcon());
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
}

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::install()
{
    m_icon->show();
}

void TrayIcon::remove()
{
    m_icon->hide();
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The right button opens the context menu by itself; a double click already gave its first click
    // as a Trigger, and its second press is not taken as one more click.
    if (reason == QSystemTrayIcon::Trigger)
        leftClick();
}

void TrayIcon::leftClick()
{
    apply(m_clickState.leftClick(condition()));
}

void TrayIcon::restoreFromMenu()
{
    apply(trayRestoreAction(condition()));
}

void TrayIcon::sendToTray()
{
    if (!m_window)
        return;
    if (isAvailable())
        m_window->hide();
    else
        m_window->showMinimized();
}

// Without a window a default-built condition is returned; apply() then ignores whatever action is
// chosen, because it checks the window again.
TrayWindowCondition TrayIcon::condition() const
{
    if (!m_window)
        return {};
    const Qt::WindowStates state = m_window->windowState();
    // windowState() is a set of flags, so both are tested on their own: a maximised window that is
    // then minimised carries both flags at once.
    return {m_window->isVisible(), state.testFlag(Qt::WindowMinimized), state.testFlag(Qt::WindowMaximized)};
}

void TrayIcon::apply(TrayWindowAction action)
{
    if (!m_window)
        return;
    switch (action) {
    case TrayWindowAction::None:
        break;
    case TrayWindowAction::Hide:
        m_window->hide();
        break;
    case TrayWindowAction::ShowLastState:
        // m_lastState answers 2 for maximised. Any other answer, 0 or an unexpected value, brings
        // the window back normal.
        if (m_lastState() == 2)
            m_window->showMaximized();
        else
            m_window->showNormal();
        break;
    case TrayWindowAction::ShowMaximised:
        // Raising and activating bring the window to the front instead of leaving it behind other
        // windows.
        m_window->showMaximized();
        m_window->raise();
        m_window->activateWindow();
        break;
    case TrayWindowAction::RestoreNormal:
        // showNormal alone keeps whatever geometry the window last had; the resize puts back the
        // normal size given at construction.
        m_window->showNormal();
        m_window->resize(m_normalSize);
        break;
    }
}
