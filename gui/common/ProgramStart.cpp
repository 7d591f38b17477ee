/*
 * Holds the start-up steps the programs share. prepareProgram sets the program's identity, Chinese
 * translations and the Song face, then refuses to go on without a SQLCipher-capable library.
 * prepareDatabase then migrates the database file before any window uses it.
 */
#include "ProgramStart.h"

#include "Database.h"
#include "Look.h"
#include "Prompt.h"
#include "SchemaMigration.h"
#include "Settings.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool prepareProgram(QApplication& application, const QString& name, Prompt& prompt)
{
    application.setApplicationName(name);
    application.setWindowIcon(programIcon());
    // Ties the windows to the installed menu entry, whose icon and name the desktop then shows.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.quillmere.Quillmere"));
    // A missing translation only costs the English texts of Qt's standard buttons, so start-up
    // goes on.
    if (!installQtTranslations(application, chineseLocaleFor(QLocale::system())))
        qWarning("Qt's Chinese translations were not found; standard buttons keep their English texts");
    installFontSubstitutions();
    application.setFont(QFont(SongTypeface, 10));
    // Checked last, after the look is set, so the notice already shows with the program's font,
    // icon and translated buttons.
    if (Database::cipherVersion().isEmpty()) {
        prompt.notice(QStringLiteral("数据库程序库不支持加密，无法打开加密的数据库。"));
        return false;
    }
    return true;
}

QLocale chineseLocaleFor(const QLocale& system)
{
    // Any Chinese locale, e.g. traditional Chinese of Taiwan, is kept as it is.
    if (system.language() == QLocale::Chinese)
        return system;
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool installQtTranslations(QApplication& application, const QLocale& locale)
{
    // Set before the browser engine starts: it picks the language of its own pages from the default.
    QLocale::setDefault(locale);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool installed = false;
    for (const QString& catalogue : {QStringLiteral("qt"), QStringLiteral("qtwebengine")}) {
        // Parented to the application, so an installed translator lives as long as it does; one
        // that fails to load or install is deleted at once.
        auto* translator = new QTranslator(&application);
        // Looks in Qt's translation folder for files such as "qt_zh_CN.qm" and
        // "qtwebengine_zh_CN.qm".
        if (translator->load(locale, catalogue, QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed = true;
        } else {
            delete translator;
        }
    }
    // True when at least one of the two catalogues was installed.
    return installed;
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
