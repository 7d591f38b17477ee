/*
 * Makes an icon-only button from the parent's style, so parent must not be null, with a tooltip
 * and an object name.
 */
#include "ScreeningButton.h"

#include <QPushButton>

QPushButton* screeningButton(const char* objectName, QStyle::StandardPixmap icon, const QString& toolTip,
                             QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(toolTip);
    return button;
}
