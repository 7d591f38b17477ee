#include "Desktop.h"
#include "DownloaderWindow.h"
#include "MessageBoxPrompt.h"
#include "ProgramStart.h"
#include "StartToken.h"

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
    MessageBoxPrompt prompt(QStringLiteral("提示信息"));
    if (!prepareProgram(application, QStringLiteral("Dravenor"), prompt))
        return 1;
    const Settings settings = Settings::fromEnvironment();
    if (!prepareDatabase(settings, prompt))
        return 1;
    SystemDesktop desktop;
    DownloaderWindow window(settings, prompt, desktop);
    window.show();
    return application.exec();
}
