#pragma once

#include "AppContext.h"
#include "FormCatalog.h"
#include "WindowHost.h"

#include <QMainWindow>

class QMdiArea;
class QMenu;
class QTimer;
class TrayIcon;
class VersionCheck;

// The main window "MDIForm1": the menu bar from which every function is reached and the working
// area "Form1" in which working windows are hosted. It owns the context handed to every window.
class MainWindow : public QMainWindow, public WindowHost
{
    Q_OBJECT

public:
    MainWindow(Settings settings, Prompt& prompt, SessionValues& session, Desktop& desktop,
               FormCatalog forms = quillmereForms(), QWidget* parent = nullptr);

    AppContext& context() { return m_context; }
    QMdiArea* workingArea() const { return m_workingArea; }
    QMenu* trayMenu() const { return m_trayMenu; }
    // The last window state other than minimised: 0 normal, 2 maximised.
    int lastState() const { return m_lastState; }
    TrayIcon* trayIcon() const { return m_tray; }
    // "Timer2": the one-shot timer of the version check.
    QTimer* versionTimer() const { return m_versionTimer; }
    VersionCheck* versionCheck() const { return m_versionCheck; }

    // Shows the window maximised and does the work of its load.
    void load();

    void hostWindow(QWidget* window, Placement placement) override;
    void closeFormByName(const QString& name) override;
    void openForm(const QString& name, const FundRef& fund) override;
    void showForm(const QString& name, const FundRef& fund) override;
    void reloadForm(const QString& name, const FundRef& added) override;
    QWidget* openAnotherForm(const QString& name, const FundRef& fund) override;

    // Hosted working windows and top-level windows with that objectName.
    QList<QWidget*> windowsNamed(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // A menu entry that opens a working window; it stays disabled while the window is not available.
    QAction* addFormEntry(QWidget* container, const QString& caption, const QString& objectName, const QString& form,
                          std::function<void()> open);
    std::function<void()> openFresh(const QString& form);
    void openHelp();
    void announceNewVersion(const QString& downloadAddress);
    // Answers a check asked for from the menu that found no newer version: up to date, or why not known.
    void reportVersionCheck();
    Placement placementOf(const QString& form) const;

    AppContext m_context;
    FormCatalog m_forms;
    QMdiArea* m_workingArea;
    QMenu* m_trayMenu = nullptr;
    int m_lastState = 2;
    TrayIcon* m_tray = nullptr;
    QTimer* m_versionTimer = nullptr;
    VersionCheck* m_versionCheck = nullptr;
    // "查看新版本" was chosen: the next check's end is answered. The check at start stays silent.
    bool m_versionAsked = false;
};
