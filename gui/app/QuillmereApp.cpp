#include "QuillmereApp.h"

#include "Database.h"
#include "MainWindow.h"
#include "SplashWindow.h"
#include "TipsPages.h"
#include "TipsWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

QuillmereApp::QuillmereApp(Settings settings, Prompt& prompt, Desktop& desktop, FormCatalog forms)
    : m_settings(std::move(settings)), m_prompt(prompt), m_desktop(desktop), m_forms(std::move(forms)),
      m_instanceLock(m_settings.fileInProgramFolder(QStringLiteral("quillmere.lock")))
{}

QuillmereApp::~QuillmereApp() = default;

QuillmereApp::Outcome QuillmereApp::start()
{
    // Quillmere ends only when its main window closes or the splash is dismissed: between the tips
    // and the main window only the splash is shown, and with the main window in the tray a closed
    // message box would otherwise be the last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The lock lies in the writable folder, which an installed copy makes on its first start. A folder
    // that cannot be made is reported by the lock, which names the folder and the system's reason.
    const std::optional<QString> folderError = prepareWritableFolder(m_settings);
    const InstanceLock::Outcome lock = m_instanceLock.acquire();
    if (lock != InstanceLock::Outcome::Held) {
        m_prompt.notice(m_instanceLock.refusal());
        quitSoon();
        return lock == InstanceLock::Outcome::AnotherCopyRuns ? Outcome::SecondCopy : Outcome::ProgramFolderNotWritable;
    }
    if (folderError) {
        m_prompt.notice(*folderError);
        quitSoon();
        return Outcome::ProgramFolderNotWritable;
    }
    Database db;
    if (!db.open(m_settings.databasePath(), m_settings.databaseKey)) {
        m_prompt.notice(db.errorString());
        quitSoon();
        return Outcome::DatabaseUnusable;
    }
    const bool tips = TipsPages::shownAtStartup(db);
    db.close();
    if (!tips) {
        showSplash();
        return Outcome::Splash;
    }
    auto* tipsWindow = new TipsWindow(m_settings, m_prompt);
    connect(tipsWindow, &TipsWindow::finished, this, &QuillmereApp::showSplash);
    tipsWindow->show();
    return Outcome::Tips;
}

void QuillmereApp::showSplash()
{
    auto* splash = new SplashWindow;
    connect(splash, &SplashWindow::timedOut, this, &QuillmereApp::openMainWindow);
    connect(splash, &SplashWindow::dismissed, this, &QuillmereApp::quitSoon);
    splash->show();
    splash->activateWindow();
    splash->setFocus();
}

void QuillmereApp::openMainWindow()
{
    m_mainWindow = std::make_unique<MainWindow>(m_settings, m_prompt, m_session, m_desktop, m_forms);
    m_mainWindow->load();
}

void QuillmereApp::quitSoon()
{
    QTimer::singleShot(10, qApp, &QCoreApplication::quit);
}
