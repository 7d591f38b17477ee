#include "ProgramStart.h"

#include "Database.h"
#include "Look.h"
#include "Prompt.h"
#include "SchemaMigration.h"
#include "Settings.h"

#include <QApplication>
#include <QFont>

bool prepareProgram(QApplication& application, const QString& name, Prompt& prompt)
{
    application.setApplicationName(name);
    installFontSubstitutions();
    application.setFont(QFont(SongTypeface, 10));
    if (Database::cipherVersion().isEmpty()) {
        prompt.notice(QStringLiteral("数据库程序库不支持加密，无法打开加密的数据库。"));
        return false;
    }
    return true;
}

bool prepareDatabase(const Settings& settings, Prompt& prompt)
{
    Database db;
    if (!db.open(settings.databasePath(), settings.databaseKey))
        return true;
    SchemaMigration migration(db);
    if (migration.run())
        return true;
    prompt.notice(migration.errorString());
    return false;
}
