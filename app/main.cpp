#include "Database.h"
#include "Desktop.h"
#include "Look.h"
#include "MessageBoxPrompt.h"
#include "QuillmereApp.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Quillmere"));
    installFontSubstitutions();
    application.setFont(QFont(SongTypeface, 10));

    MessageBoxPrompt prompt(QStringLiteral("Quillmere"));
    if (Database::cipherVersion().isEmpty()) {
        prompt.notice(QStringLiteral("数据库程序库不支持加密，无法打开加密的数据库。"));
        return 1;
    }
    SystemDesktop desktop;
    QuillmereApp app(Settings::fromEnvironment(), prompt, desktop);
    const QuillmereApp::Outcome outcome = app.start();
    const int status = application.exec();
    return outcome == QuillmereApp::Outcome::SecondCopy || outcome == QuillmereApp::Outcome::DatabaseUnusable ? 1
                                                                                                              : status;
}
