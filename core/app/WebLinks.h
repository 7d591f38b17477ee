#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The web sites of the custodian banks and fund-management companies listed in the "基金网址" menu.
struct WebLink {
    QString caption;
    QUrl url;
};

struct WebLinkGroup {
    QString caption;
    QString objectName;
    QList<WebLink> links;
};

// The six groups in menu order. Where an institution was renamed or merged, its link leads to the
// site of its successor.
const QList<WebLinkGroup>& webLinkGroups();
