/*
 * Applies a skin of style-sheet files to one window. Three sheets are read from disk at each call.
 * The window sheet goes to the window itself, the menu sheet to every menu below it, and the
 * control sheet to every other descendant whose name marks it as a skinned control.
 */
#include "SkinWindow.h"

#include <QFile>
#include <QMenu>
#include <QWidget>

namespace {

QString readSkinFile(const QString& folder, const QString& name)
{
    // `folder` must end with a separator: "app/" gives "app/skin/window.qss".
    QFile file(folder + QStringLiteral("skin/") + name);
    // A missing or unreadable file gives an empty sheet, which SkinWindow treats as no sheet at
    // all.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

bool isSkinnedControlName(const QString& objectName)
{
    static const QStringList fragments = {
        QStringLiteral("text"),  QStringLiteral("hscroll"), QStringLiteral("vscroll"), QStringLiteral("drive"),
        QStringLiteral("dir"),   QStringLiteral("file"),    QStringLiteral("check"),   QStringLiteral("option"),
        QStringLiteral("combo"), QStringLiteral("command"), QStringLiteral("list")};
    const QString lower = objectName.toLower();
    for (const QString& fragment : fragments) {
        // A plain substring test on the lower-cased name: "Text1" and "Command1" match, "Label1"
        // does not.
        if (lower.contains(fragment))
            return true;
    }
    return false;
}

void SkinWindow(QWidget* window, const QString& folder)
{
    if (!window)
        return;
    // The skin is read again at every window load, so a changed skin shows in the next window.
    const QString windowSheet = readSkinFile(folder, QStringLiteral("window.qss"));
    const QString controlSheet = readSkinFile(folder, QStringLiteral("controls.qss"));
    const QString menuSheet = readSkinFile(folder, QStringLiteral("menu.qss"));
    if (!windowSheet.isEmpty())
        window->setStyleSheet(windowSheet);
    const auto children = window->findChildren<QWidget*>();
    // findChildren walks all descendants, not only direct children; a menu gets only the menu
    // sheet even when its name also holds a control fragment.
    for (QWidget* child : children) {
        if (auto* menu = qobject_cast<QMenu*>(child)) {
            if (!menuSheet.isEmpty())
                menu->setStyleSheet(menuSheet);
        } else if (!controlSheet.isEmpty() && isSkinnedControlName(child->objectName())) {
            child->setStyleSheet(controlSheet);
        }
    }
}
