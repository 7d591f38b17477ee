#pragma once

#include "Desktop.h"
#include "FormCatalog.h"
#include "InstanceLock.h"
#include "MessageBoxPrompt.h"
#include "SessionValues.h"
#include "Settings.h"

#include <QObject>
#include <QPointer>

#include <memory>

class MainWindow;
class Prompt;

// Quillmere from start to main window: refuses a second copy, checks the database, shows the tips
// or the splash, and opens the main window after the splash.
class QuillmereApp : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { SecondCopy, ProgramFolderNotWritable, DatabaseUnusable, Tips, Splash };
    // Whether the program ends at once after this start, the user having been told why.
    static bool endsAtOnce(Outcome outcome) { return outcome != Outcome::Tips && outcome != Outcome::Splash; }

    QuillmereApp(Settings settings, Prompt& prompt, Desktop& desktop, FormCatalog forms = quillmereForms());
    ~QuillmereApp() override;

    // Runs the start-up steps and shows the first window. When the program ends at once (endsAtOnce)
    // the user has been told why and the event loop is asked to quit shortly.
    Outcome start();

    MainWindow* mainWindow() const { return m_mainWindow.get(); }

private:
    void showSplash();
    void openMainWindow();
    void quitSoon();

    Settings m_settings;
    Prompt& m_prompt;
    Desktop& m_desktop;
    FormCatalog m_forms;
    SessionValues m_session;
    InstanceLock m_instanceLock;
    std::unique_ptr<MainWindow> m_mainWindow;
};
