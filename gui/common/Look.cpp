/*
 * Helpers for the shared look: palette colours for windows and labels, the program icon, and font
 * substitution for the Song face.
 */
#include "Look.h"

#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QWidget>

void applyWindowBackColor(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, WindowBackColor);
    window->setPalette(palette);
    // Without auto-fill the palette's window colour would not be painted.
    window->setAutoFillBackground(true);
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QIcon programIcon()
{
    QIcon icon;
    // One resource file per size; QIcon picks the closest one at each use.
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/quillmere-%1.png").arg(side), QSize(side, side));
    return icon;
}

void installFontSubstitutions()
{
    const QStringList installed = QFontDatabase::families();
    QStringList serifFaces;
    for (const QString& face : {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK TC"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN")}) {
        // Only installed faces are kept, in this order of preference.
        if (installed.contains(face))
            serifFaces.append(face);
    }
    // When none is installed, no substitution is made.
    if (!serifFaces.isEmpty())
        QFont::insertSubstitutions(SongTypeface, serifFaces);
}
