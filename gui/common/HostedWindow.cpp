/*
 * Closes the MDI sub-window that hosts a widget, or the widget itself when it has none.
 */
#include "HostedWindow.h"

#include <QMdiSubWindow>
#include <QWidget>

void closeHostedWindow(QWidget* window)
{
    if (auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        subWindow->close();
    else
        window->close();
}
