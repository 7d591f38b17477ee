#include "Database.h"
#include "Desktop.h"
#include "DownloaderWindow.h"
#include "Look.h"
#include "MessageBoxPrompt.h"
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
    application.setApplicationName(QStringLiteral("Dravenor"));
    installFontSubstitutions();
    application.setFont(QFont(SongTypeface, 10));

    MessageBoxPrompt prompt(QStringLiteral("提示信息"));
    if (Database::cipherVersion().isEmpty()) {
        prompt.notice(QStringLiteral("数据库程序库不支持加密，无法打开加密的数据库。"));
        return 1;
    }
    SystemDesktop desktop;
    DownloaderWindow window(Settings::fromEnvironment(), prompt, desktop);
    window.show();
    return application.exec();
}
