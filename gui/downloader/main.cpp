#include "DownloaderWindow.h"
#include "InstanceLock.h"
#include "MessageBoxPrompt.h"
#include "ProgramStart.h"
#include "StartToken.h"
#include "SystemDesktop.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Checked before Qt reads the command line, so that nothing else can make a start count.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!isQuillmereStart(arguments))
        return 0;

    QApplication application(argc, argv);
    const Settings settings = Settings::fromEnvironment();
    MessageBoxPrompt prompt(QStringLiteral("提示信息"));
    if (!prepareProgram(application, QStringLiteral("Dravenor"), prompt))
        return 1;
    // A second copy ends at once; the lock of a copy that died is taken over.
    InstanceLock running(settings.downloaderLockPath());
    switch (running.acquire()) {
    case InstanceLock::Outcome::Held:
        break;
    case InstanceLock::Outcome::AnotherCopyRuns:
        return 0;
    case InstanceLock::Outcome::NotWritable:
        prompt.notice(running.refusal());
        return 1;
    }
    if (!prepareDatabase(settings, prompt))
        return 1;
    SystemDesktop desktop;
    DownloaderWindow window(settings, prompt, desktop);
    window.show();
    return application.exec();
}
