#include "MainWindow.h"
#include "QuillmereApp.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

QWidget* topLevel(const QString& name)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

// A program folder of its own and a Quillmere started in it.
struct Started {
    explicit Started(const QString& setup = QString())
    {
        if (!setup.isEmpty())
            fixture.exec(setup);
    }
    QuillmereApp::Outcome start() { return app.start(); }

    TestDatabase fixture;
    ScriptedPrompt prompt;
    RecordingDesktop desktop;
    QuillmereApp app{fixture.settings(), prompt, desktop, FormCatalog{}};
};

void closeTopLevels()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closeTopLevels(); }

    void firstWindowFollowsTheTipsSetting_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("window");
        QTest::newRow("tips on") << QStringLiteral("update banben set help=0") << int(QuillmereApp::Outcome::Tips)
                                 << QStringLiteral("Form6");
        QTest::newRow("tips off") << QStringLiteral("update banben set help=1") << int(QuillmereApp::Outcome::Splash)
                                  << QStringLiteral("frmSplash");
        QTest::newRow("no settings row") << QStringLiteral("delete from banben") << int(QuillmereApp::Outcome::Tips)
                                         << QStringLiteral("Form6");
    }
    void firstWindowFollowsTheTipsSetting()
    {
        QFETCH(QString, setup);
        QFETCH(int, outcome);
        QFETCH(QString, window);
        Started quillmere(setup);
        QCOMPARE(int(quillmere.start()), outcome);
        QVERIFY(topLevel(window));
        QVERIFY(quillmere.prompt.shown.isEmpty());
    }

    void secondCopyIsRefused()
    {
        TestDatabase fixture;
        QLockFile firstCopy(fixture.settings().fileInProgramFolder(QStringLiteral("quillmere.lock")));
        QVERIFY(firstCopy.tryLock(0));
        ScriptedPrompt prompt;
        RecordingDesktop desktop;
        QuillmereApp app(fixture.settings(), prompt, desktop, FormCatalog{});
        QCOMPARE(app.start(), QuillmereApp::Outcome::SecondCopy);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("上次运行还没有关闭！  ")});
        QVERIFY(!topLevel(QStringLiteral("Form6")));
        QVERIFY(!topLevel(QStringLiteral("frmSplash")));
        QVERIFY(firstCopy.isLocked());
    }

    // A folder where no lock file can be written, not even by root, is no second copy: the user reads
    // which folder and why.
    void unwritableLockFolderIsNamedWithTheReason_data()
    {
        QTest::addColumn<bool>("underAFile");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder under a regular file") << true << QString() << "路径中有一项是文件，不是文件夹";
        // sysfs refuses new entries even to root, with EPERM.
        QTest::newRow("folder nobody may write") << false << QStringLiteral("/sys") << "权限不够";
    }
    void unwritableLockFolderIsNamedWithTheReason()
    {
        QFETCH(bool, underAFile);
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        TestDatabase fixture;
        if (underAFile)
            folder = fixture.path();
        Settings settings = fixture.settings();
        settings.programFolder = folder + QLatin1Char('/');
        ScriptedPrompt prompt;
        RecordingDesktop desktop;
        QuillmereApp app(settings, prompt, desktop, FormCatalog{});
        const QuillmereApp::Outcome outcome = app.start();
        QCOMPARE(outcome, QuillmereApp::Outcome::ProgramFolderNotWritable);
        QVERIFY(QuillmereApp::endsAtOnce(outcome));
        QCOMPARE(prompt.shown.size(), 1);
        const QStringList lines = prompt.lastText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("程序文件夹不能写入，无法启动："));
        QCOMPARE(lines.at(1), folder);
        QCOMPARE(lines.at(2), reason);
        QVERIFY(!QFileInfo::exists(settings.fileInProgramFolder(QStringLiteral("quillmere.lock"))));
        QVERIFY(!topLevel(QStringLiteral("Form6")));
        QVERIFY(!topLevel(QStringLiteral("frmSplash")));
    }

    void unusableDatabaseIsReportedAndKept()
    {
        TestDatabase fixture;
        {
            QFile file(fixture.path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        }
        ScriptedPrompt prompt;
        RecordingDesktop desktop;
        QuillmereApp app(fixture.settings(), prompt, desktop, FormCatalog{});
        QCOMPARE(app.start(), QuillmereApp::Outcome::DatabaseUnusable);
        QVERIFY(prompt.lastText().contains(fixture.path()));
        QFile file(fixture.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
    }

    void splashOpensTheMainWindowAfterASecond()
    {
        Started quillmere(QStringLiteral("update banben set help=1"));
        QuillmereApp& app = quillmere.app;
        app.start();
        QTest::qWait(500);
        QVERIFY(!app.mainWindow());
        QTRY_VERIFY_WITH_TIMEOUT(app.mainWindow() && app.mainWindow()->isVisible(), 3000);
        QVERIFY(!topLevel(QStringLiteral("frmSplash")));
        QCOMPARE(app.mainWindow()->windowTitle(), QStringLiteral("Quillmere(v8.7)"));
    }

    void keyOrClickOnTheSplashEndsTheProgram_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("key") << false;
        QTest::newRow("click") << true;
    }
    void keyOrClickOnTheSplashEndsTheProgram()
    {
        QFETCH(bool, click);
        Started quillmere(QStringLiteral("update banben set help=1"));
        QuillmereApp& app = quillmere.app;
        app.start();
        QWidget* splash = topLevel(QStringLiteral("frmSplash"));
        QVERIFY(splash);
        if (click)
            QTest::mouseClick(splash->findChild<QLabel*>(QStringLiteral("Image1")), Qt::LeftButton);
        else
            QTest::keyClick(splash, Qt::Key_A);
        QTest::qWait(1500);
        QVERIFY(!app.mainWindow());
        QVERIFY(!topLevel(QStringLiteral("frmSplash")));
    }

    // The next page comes with "下一条" or with Enter, the default button's key, wherever the focus is.
    void tipsPageThroughAndLeadToTheSplash_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("下一条") << false;
        QTest::newRow("Enter") << true;
    }
    void tipsPageThroughAndLeadToTheSplash()
    {
        QFETCH(bool, byEnter);
        Started quillmere(QStringLiteral("delete from help"));
        TestDatabase& fixture = quillmere.fixture;
        QVERIFY(fixture.exec(QStringLiteral("insert into help (neirong) values ('一'), ('二'), ('三')")));
        QCOMPARE(quillmere.start(), QuillmereApp::Outcome::Tips);
        QWidget* tips = topLevel(QStringLiteral("Form6"));
        QVERIFY(tips);
        auto* page = tips->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        auto* button = tips->findChild<QPushButton*>(QStringLiteral("Command1"));
        QVERIFY(button->isDefault());
        QCOMPARE(page->font().pointSizeF(), 10.5);
        auto* check = tips->findChild<QCheckBox*>(QStringLiteral("Check1"));
        const auto next = [&] {
            if (!byEnter)
                button->click();
            else if (page->toPlainText() == QStringLiteral("二"))
                QTest::keyClick(check, Qt::Key_Enter);
            else
                QTest::keyClick(page, Qt::Key_Return);
        };
        QCOMPARE(tips->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("3"));
        QCOMPARE(page->toPlainText(), QStringLiteral("一"));
        // Ticking the box has no effect when the tips are left through the last page.
        check->setChecked(true);
        next();
        QCOMPARE(page->toPlainText(), QStringLiteral("二"));
        next();
        QCOMPARE(page->toPlainText(), QStringLiteral("三"));
        next();
        QTRY_VERIFY(topLevel(QStringLiteral("frmSplash")));
        QVERIFY(!topLevel(QStringLiteral("Form6")));
        QCOMPARE(fixture.query(QStringLiteral("select help from banben")).value(0, 0).toInt(), 0);
    }

    void closingTheTipsWithTheBoxTickedSkipsThemFromNowOn_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("help");
        QTest::newRow("ticked") << true << 1;
        QTest::newRow("not ticked") << false << 0;
    }
    void closingTheTipsWithTheBoxTickedSkipsThemFromNowOn()
    {
        QFETCH(bool, ticked);
        QFETCH(int, help);
        Started quillmere;
        TestDatabase& fixture = quillmere.fixture;
        quillmere.start();
        QWidget* tips = topLevel(QStringLiteral("Form6"));
        QVERIFY(tips);
        tips->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(ticked);
        tips->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        QTRY_VERIFY(topLevel(QStringLiteral("frmSplash")));
        QCOMPARE(fixture.query(QStringLiteral("select help from banben")).value(0, 0).toInt(), help);
        // The splash alone must not count as the end of the program's windows.
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    }

    void closingTheTipsByTheFrameLeadsToTheSplash()
    {
        Started quillmere;
        quillmere.start();
        QWidget* tips = topLevel(QStringLiteral("Form6"));
        QVERIFY(tips);
        tips->close();
        QTRY_VERIFY(topLevel(QStringLiteral("frmSplash")));
        QTRY_VERIFY_WITH_TIMEOUT(quillmere.app.mainWindow(), 3000);
    }

    void emptyTipsTableShowsAnEmptyPageWhoseNextDoesNothing()
    {
        Started quillmere(QStringLiteral("delete from help"));
        quillmere.start();
        QWidget* tips = topLevel(QStringLiteral("Form6"));
        QVERIFY(tips);
        QVERIFY(tips->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText().isEmpty());
        auto* next = tips->findChild<QPushButton*>(QStringLiteral("Command1"));
        next->click();
        next->click();
        QTest::qWait(50);
        QVERIFY(topLevel(QStringLiteral("Form6")));
        QVERIFY(!topLevel(QStringLiteral("frmSplash")));
        tips->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        QTRY_VERIFY(topLevel(QStringLiteral("frmSplash")));
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
