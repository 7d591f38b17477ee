#include "BackupFixture.h"
#include "MainWindow.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"

#include <QAction>
#include <QMenu>
#include <QTest>

class MaintenanceMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void dataMenuEntriesDoTheirWork();
};

void MaintenanceMenuTest::dataMenuEntriesDoTheirWork()
{
    BackupFixture fixture;
    QVERIFY(fixture.fill(50));
    QVERIFY(fixture.database.exec(QStringLiteral("update banben set jijinshuju=?"),
                                  {QStringLiteral("2001-01-01 08:00:00")}));
    QVERIFY(writeBytes(fixture.database.folder() + QStringLiteral("dravenor"), QByteArray()));
    ScriptedPrompt prompt;
    SessionValues session;
    RecordingDesktop desktop;
    MainWindow main(fixture.database.settings(), prompt, session, desktop, FormCatalog{});
    main.show();

    QMenu* data = main.findChild<QMenu*>(QStringLiteral("数据管理"));
    QVERIFY(data);
    QStringList entries;
    for (QAction* action : data->actions())
        entries.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
    QCOMPARE(entries, (QStringList{"更新基金汇总数据", "备份数据库", "还原数据库"}));
    auto trigger = [&main](const char* name) {
        QAction* action = main.findChild<QAction*>(QString::fromUtf8(name));
        QVERIFY(action);
        action->trigger();
    };

    trigger("下载数据");
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(desktop.started.size(), 1);
    QCOMPARE(desktop.started.first().program, fixture.database.folder() + QStringLiteral("dravenor"));
    QCOMPARE(desktop.started.first().arguments, QStringList{QStringLiteral("jijinsheng")});

    const QString key = fixture.database.settings().databaseKey;
    const QStringList backedUp = databaseContents(fixture.database.path(), key);
    prompt.inputAnswers.enqueue(fixture.backupFolder());
    trigger("备份数据库");
    QCOMPARE(prompt.texts(), (QStringList{"将备份到下列文件夹：", "数据备份成功！"}));
    QCOMPARE(databaseContents(fixture.backupFile(), key), backedUp);

    QVERIFY(fixture.database.exec(QStringLiteral("delete from newguizongb")));
    prompt.shown.clear();
    prompt.inputAnswers.enqueue(fixture.backupFolder());
    prompt.questionAnswers.enqueue(true);
    trigger("还原数据库");
    const QStringList texts = prompt.texts();
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts.at(0), QStringLiteral("将从下列文件夹还原数据库："));
    QVERIFY2(texts.at(1).startsWith(QStringLiteral("还原会用备份的数据替换现在的全部数据")), qPrintable(texts.at(1)));
    QCOMPARE(texts.at(2), QStringLiteral("数据还原成功！"));
    QCOMPARE(databaseContents(fixture.database.path(), key), backedUp);
    QCOMPARE(desktop.started.size(), 1);
}

QTEST_MAIN(MaintenanceMenuTest)
#include "MaintenanceMenuTest.moc"
