#include "MaintenanceCommands.h"
#include "BackupFixture.h"
#include "FormNames.h"
#include "RecordingDesktop.h"
#include "SchemaMigration.h"
#include "ScriptedPrompt.h"

#include <QTest>

namespace {

// The commands open no windows; a restore only has the open list windows of a name reload.
class NoWindowHost : public WindowHost
{
public:
    void hostWindow(QWidget*, Placement) override { QFAIL("no window expected"); }
    void closeFormByName(const QString&) override { QFAIL("no window expected"); }
    void openForm(const QString&, const FundRef&) override { QFAIL("no window expected"); }
    void showForm(const QString&, const FundRef&) override { QFAIL("no window expected"); }
    void reloadForm(const QString& name, const FundRef&) override { reloaded.append(name); }
    QWidget* openAnotherForm(const QString&, const FundRef&) override { return nullptr; }

    QStringList reloaded;
};

struct CommandsFixture : BackupFixture {
    ScriptedPrompt prompt;
    SessionValues session;
    NoWindowHost host;
    RecordingDesktop desktop;
    AppContext context{database.settings(), prompt, session, host, desktop};
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
    MaintenanceCommands commands{context, defaultFolder(), [this] { return now; }};

    QString defaultFolder() const { return backupFolder() + QStringLiteral("基金筛选数据备份/"); }
};

} // namespace

class MaintenanceCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void updateDataTellsOnlyWhenNothingStarts_data();
    void updateDataTellsOnlyWhenNothingStarts();
    void boxesOfBackupAndRestore_data();
    void boxesOfBackupAndRestore();
    void restoreAsksAndReloadsTheHoldings_data();
    void restoreAsksAndReloadsTheHoldings();
};

void MaintenanceCommandsTest::updateDataTellsOnlyWhenNothingStarts_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("starts");

    QTest::newRow("last run yesterday") << QStringLiteral("2026-03-09 23:59:00") << QStringList() << 1;
    QTest::newRow("last run this morning")
        << QStringLiteral("2026-03-10 00:00:01") << QStringList{QStringLiteral("今天已下载过,不需要重复下载。")} << 0;
}

void MaintenanceCommandsTest::updateDataTellsOnlyWhenNothingStarts()
{
    QFETCH(QString, stamp);
    QFETCH(QStringList, notices);
    QFETCH(int, starts);

    CommandsFixture fixture;
    QVERIFY(writeBytes(fixture.database.folder() + QStringLiteral("dravenor"), QByteArray()));
    QVERIFY(fixture.database.exec(QStringLiteral("update banben set jijinshuju=?"), {stamp}));
    fixture.commands.updateData();
    QCOMPARE(fixture.prompt.texts(), notices);
    for (const ScriptedPrompt::Shown& box : std::as_const(fixture.prompt.shown)) {
        QCOMPARE(box.kind, ScriptedPrompt::Kind::Notice);
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
    }
    QCOMPARE(fixture.desktop.started.size(), starts);
    if (starts) {
        QCOMPARE(fixture.desktop.started.first().program, fixture.database.folder() + QStringLiteral("dravenor"));
        QCOMPARE(fixture.desktop.started.first().arguments, QStringList{QStringLiteral("jijinsheng")});
    }
}

void MaintenanceCommandsTest::boxesOfBackupAndRestore_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("notice");

    // Answers are relative to the backup folder; "default" stands for the offered default folder.
    QTest::newRow("backup cancelled") << false << std::optional<QString>() << QStringLiteral("已取消备份数据库!");
    QTest::newRow("backup to the default")
        << false << std::optional<QString>(QStringLiteral("default")) << QStringLiteral("数据备份成功！");
    QTest::newRow("backup to a missing folder")
        << false << std::optional<QString>(QStringLiteral("无此文件夹")) << QStringLiteral("请先建立备份文件夹:");
    QTest::newRow("restore cancelled") << true << std::optional<QString>() << QStringLiteral("已取消还原数据库!");
    QTest::newRow("restore empty answer")
        << true << std::optional<QString>(QString()) << QStringLiteral("已取消还原数据库!");
    QTest::newRow("restore from a missing folder")
        << true << std::optional<QString>(QStringLiteral("无此文件夹")) << QStringLiteral("没有找到备份文件夹:");
    QTest::newRow("restore from a folder without a backup")
        << true << std::optional<QString>(QString(".")) << QStringLiteral("没有找到备份文件！");
}

void MaintenanceCommandsTest::boxesOfBackupAndRestore()
{
    QFETCH(bool, restore);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, notice);

    CommandsFixture fixture;
    if (answer && !answer->isEmpty()) {
        answer = *answer == QLatin1String("default") ? fixture.defaultFolder() : fixture.backupFolder() + *answer;
        if (notice.endsWith(QLatin1Char(':')))
            notice += *answer;
    }
    fixture.prompt.inputAnswers.enqueue(answer);
    restore ? fixture.commands.restore() : fixture.commands.backup();

    QCOMPARE(fixture.prompt.shown.size(), 2);
    const ScriptedPrompt::Shown& box = fixture.prompt.shown.at(0);
    QCOMPARE(box.kind, ScriptedPrompt::Kind::Input);
    QCOMPARE(box.text, restore ? QStringLiteral("将从下列文件夹还原数据库：") : QStringLiteral("将备份到下列文件夹："));
    QCOMPARE(box.title, restore ? QStringLiteral("还原数据库") : QStringLiteral("备份数据库"));
    QCOMPARE(box.defaultText, fixture.defaultFolder());
    const ScriptedPrompt::Shown& last = fixture.prompt.shown.at(1);
    QCOMPARE(last.kind, ScriptedPrompt::Kind::Notice);
    QCOMPARE(last.text, notice);
    QCOMPARE(last.icon, Prompt::Icon::Exclamation);
    QVERIFY(fixture.desktop.started.isEmpty());
    QVERIFY(fixture.host.reloaded.isEmpty());
}

void MaintenanceCommandsTest::restoreAsksAndReloadsTheHoldings_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("notice");
    QTest::newRow("OK") << true << QStringLiteral("数据还原成功！");
    QTest::newRow("Cancel") << false << QStringLiteral("已取消还原数据库!");
}

void MaintenanceCommandsTest::restoreAsksAndReloadsTheHoldings()
{
    QFETCH(bool, ok);
    QFETCH(QString, notice);
    CommandsFixture fixture;
    QVERIFY(fixture.fill());
    fixture.prompt.inputAnswers.enqueue(fixture.backupFolder());
    fixture.commands.backup();
    QVERIFY(fixture.database.exec(QStringLiteral("delete from maichub")));

    fixture.prompt.inputAnswers.enqueue(fixture.backupFolder());
    fixture.prompt.questionAnswers.enqueue(ok);
    fixture.commands.restore();

    QCOMPARE(fixture.prompt.shown.size(), 5);
    const ScriptedPrompt::Shown& question = fixture.prompt.shown.at(3);
    QCOMPARE(question.kind, ScriptedPrompt::Kind::Question);
    QVERIFY2(question.text.contains(QStringLiteral("备份的数据版本：%1").arg(CurrentLayoutVersion)),
             qPrintable(question.text));
    QCOMPARE(fixture.prompt.lastText(), notice);
    QCOMPARE(fixture.database.query(QStringLiteral("select count(*) from maichub")).value(0, 0).toInt(), ok ? 1 : 0);
    QCOMPARE(fixture.host.reloaded, ok ? QStringList{FormName::Holdings} : QStringList());
}

QTEST_GUILESS_MAIN(MaintenanceCommandsTest)
#include "MaintenanceCommandsTest.moc"
