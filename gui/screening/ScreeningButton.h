#pragma once

#include <QStyle>

class QPushButton;
class QString;
class QWidget;

// The picture buttons of the screening windows: an icon of the style, a tooltip that says what it
// does, and the control's name.
QPushButton* screeningButton(const char* objectName, QStyle::StandardPixmap icon, const QString& toolTip,
                             QWidget* parent);
