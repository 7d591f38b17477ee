#pragma once

#include <QColor>
#include <QString>

class QIcon;
class QWidget;
class QLabel;

// The colours and font the windows share.
inline const QColor WindowBackColor(0xE0, 0xFF, 0xFF);      // light cyan
inline const QColor LabelOrange(0xC0, 0x40, 0x00);          // the labels of most windows
inline const QColor LabelBrown(0x8B, 0x45, 0x13);           // the labels of the panels
inline const QString SongTypeface = QStringLiteral("宋体"); // substituted by an installed CJK serif face

// Gives a window the light cyan back colour.
void applyWindowBackColor(QWidget* window);
void setLabelColor(QLabel* label, const QColor& color);

// Our icon in every size the theme uses, for the windows and the tray of both programs.
QIcon programIcon();

// Maps the typeface the windows ask for to a CJK serif face that is installed.
void installFontSubstitutions();

// Widths and heights designed in twips become pixels at 96 dpi.
constexpr int twipsToPixels(int twips)
{
    return twips / 15;
}
