#pragma once

#include <QObject>

// What a page's own script of the daily quotes window may tell the window: that the user started
// dragging a selection. Published to the page over a web channel, in a script world of its own
// that the page's scripts cannot reach.
class PageBridge : public QObject
{
    Q_OBJECT

public:
    explicit PageBridge(QObject* parent = nullptr);

    Q_INVOKABLE void dragStarted(const QString& selectedText);

signals:
    void selectionDragged(const QString& selectedText);
};
