/*
 * Passes opening addresses and starting detached programs straight to Qt's desktop and process
 * services.
 */
#include "SystemDesktop.h"

#include <QDesktopServices>
#include <QProcess>

bool SystemDesktop::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktop::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}
