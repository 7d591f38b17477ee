#include "TestDatabase.h"

#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace {

const QString Quillmere = QStringLiteral(QUILLMERE_BIN_DIR "/quillmere");
const QByteArray WithoutSandbox = QByteArrayLiteral("内置浏览器不使用沙箱启动");

} // namespace

// The program itself, started as a user starts it: without any of the browser settings the tests use.
class QuillmereProcessTest : public QObject
{
    Q_OBJECT

private slots:
    // The browser of the daily quotes window starts with the main window; for root only without its
    // sandbox, which the program must arrange by itself instead of ending silently.
    void keepsRunningOnceTheBrowserHasStarted()
    {
        TestDatabase fixture;
        QVERIFY(fixture.exec(QStringLiteral("update banben set help=1, rihqurl='about:blank'")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        environment.insert(QStringLiteral("QUILLMERE_HOME"), fixture.folder());
        environment.insert(QStringLiteral("QUILLMERE_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess quillmere;
        quillmere.setProcessEnvironment(environment);
        quillmere.start(Quillmere, {});
        QVERIFY(quillmere.waitForStarted());

        // The main window opens after the one-second splash; the browser starts right after it.
        QVERIFY(!quillmere.waitForFinished(8000));
        QCOMPARE(quillmere.state(), QProcess::Running);
        const QByteArray errors = quillmere.readAllStandardError();
        QCOMPARE(errors.count(WithoutSandbox), geteuid() == 0 ? 1 : 0);

        quillmere.kill();
        QVERIFY(quillmere.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(QuillmereProcessTest)
#include "QuillmereProcessTest.moc"
