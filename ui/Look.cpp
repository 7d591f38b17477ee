#include "Look.h"

#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

void applyWindowBackColor(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, WindowBackColor);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void installFontSubstitutions()
{
    const QStringList installed = QFontDatabase::families();
    QStringList serifFaces;
    for (const QString& face : {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK TC"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN")}) {
        if (installed.contains(face))
            serifFaces.append(face);
    }
    if (!serifFaces.isEmpty())
        QFont::insertSubstitutions(SongTypeface, serifFaces);
}
