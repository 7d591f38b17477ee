#include "StartMarker.h"

#include <QSettings>

bool writeStartMarker(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("read/jintuopan"), 1);
    ini.sync();
    return ini.status() == QSettings::NoError;
}
