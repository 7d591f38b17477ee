/*
 * Chooses, by the first argument, between the windowless commands and the graphical program. Each
 * command builds only a QCoreApplication, reads Settings from the environment and returns its own
 * exit status. The graphical path calls startBrowserWithoutSandboxWhenRoot before QApplication is
 * built. It then runs prepareProgram and prepareDatabase, and a failure of either exits with 1.
 * Only after both succeed does it start QuillmereApp and enter the event loop.
 */
#include "BacktestCommand.h"
#include "BrowserSandbox.h"
#include "HoldingsCommand.h"
#include "LedgerCommand.h"
#include "MessageBoxPrompt.h"
#include "ProgramStart.h"
#include "QuillmereApp.h"
#include "ScreenCommand.h"
#include "SystemDesktop.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // `quillmere backtest|screen|holdings|ledger ...` run without a window: no tips, no splash, no single-copy lock.
    if (argc > 1 && qstrcmp(argv[1], "backtest") == 0) {
        QCoreApplication application(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        // mid(2) drops the program name and the command word, so `quillmere backtest a b` hands
        // the command just `a b`.
        return BacktestCommand::run(application.arguments().mid(2), Settings::fromEnvironment(), out, err);
    }
    if (argc > 1 && qstrcmp(argv[1], "screen") == 0) {
        QCoreApplication application(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return ScreenCommand::run(application.arguments().mid(2), Settings::fromEnvironment(), out, err);
    }
    if (argc > 1 && qstrcmp(argv[1], "holdings") == 0) {
        QCoreApplication application(argc, argv);
        QTextStream err(stderr);
        // holdings is given only the error stream; it writes nothing to standard output through
        // this call.
        return HoldingsCommand::run(application.arguments().mid(2), Settings::fromEnvironment(), err);
    }
    if (argc > 1 && qstrcmp(argv[1], "ledger") == 0) {
        QCoreApplication application(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        // The current date is passed in from here rather than read inside the command.
        return LedgerCommand::run(application.arguments().mid(2), Settings::fromEnvironment(), QDate::currentDate(),
                                  out, err);
    }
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
    // exec() runs even when start() reports an outcome that ends at once; only the returned status
    // is then forced to 1.
    return QuillmereApp::endsAtOnce(outcome) ? 1 : status;
}
