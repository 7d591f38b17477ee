/*
 * Builds the links menu from webLinkGroups(), one submenu per group and one named action per link.
 */
#include "WebLinksMenu.h"

#include "Desktop.h"
#include "WebLinks.h"

#include <QAction>
#include <QMenu>

void fillWebLinksMenu(QMenu* menu, Desktop& desktop)
{
    for (const WebLinkGroup& group : webLinkGroups()) {
        QMenu* submenu = menu->addMenu(group.caption);
        submenu->setObjectName(group.objectName);
        for (const WebLink& link : group.links) {
            QAction* item = submenu->addAction(link.caption);
            item->setObjectName(link.caption);
            // The URL is copied into the lambda, but desktop is held by reference, so it must
            // outlive the menu that scopes the connection.
            const QUrl url = link.url;
            // Opening a site is not checked: the browser shows its own errors.
            QObject::connect(item, &QAction::triggered, menu, [&desktop, url] { desktop.openUrl(url); });
        }
    }
}
