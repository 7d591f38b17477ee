#include "BrowserSandbox.h"
#include "MessageBoxPrompt.h"
#include "ProgramStart.h"
#include "QuillmereApp.h"
#include "SystemDesktop.h"

#include <QApplication>

int main(int argc, char** argv)
{
    startBrowserWithoutSandboxWhenRoot();
    QApplication application(argc, argv);
    MessageBoxPrompt prompt(QStringLiteral("Quillmere"));
    if (!prepareProgram(application, QStringLiteral("Quillmere"), prompt))
        return 1;
    Settings settings = Settings::fromEnvironment();
    if (!prepareDatabase(settings, prompt))
        return 1;
    SystemDesktop desktop;
    QuillmereApp app(std::move(settings), prompt, desktop);
    const QuillmereApp::Outcome outcome = app.start();
    const int status = application.exec();
    return QuillmereApp::endsAtOnce(outcome) ? 1 : status;
}
