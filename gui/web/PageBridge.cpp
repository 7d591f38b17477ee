/*
 * Relays the page script's drag-start call as a selectionDragged signal.
 */
#include "PageBridge.h"

PageBridge::PageBridge(QObject* parent) : QObject(parent) {}

void PageBridge::dragStarted(const QString& selectedText)
{
    emit selectionDragged(selectedText);
}
