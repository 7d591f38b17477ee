#include "ImportPreviewWindow.h"
#include "FormNames.h"
#include "HoldingsWindow.h"
#include "LedgerFixture.h"
#include "WindowTestContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using F = LedgerFixture;

const QByteArray Header = "交易日期,基金代码,基金名称,交易类型,确认金额,确认份额,确认净值,手续费,费率,赎回费率\n";
// 1000 shares of 甲 bought, 200 sold, and a payout of 乙, which is not held.
const QByteArray WithRefusedRow = Header + "2024-03-04,000001,甲,申购,1100.00,1000.00,1.1000,,0\n"
                                           "2024-03-06,000001,甲,赎回,210.00,200.00,1.0500,,0\n"
                                           "2024-03-05,000002,乙,现金分红,5.00,,,,\n";
// A kind the program does not know, and a second date column: the day the shares were confirmed.
const QByteArray OddKindTwoDates = "交易日期,基金代码,交易类型,确认金额,确认份额,到账日期\n"
                                   "2024-03-01,000001,奇怪买入,1100,1000,2024-03-04\n";

struct PreviewFixture : WindowTestContext {
    // A statement file holding `content`; empty when it could not be written.
    QString statement(const QByteArray& content) const
    {
        const QString path = folder.filePath(QStringLiteral("对账单.csv"));
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? path : QString();
    }
    // Opens the preview of a file holding `content` the way the holdings window does.
    ImportPreviewWindow* open(const QByteArray& content)
    {
        const QString path = statement(content);
        if (path.isEmpty())
            return nullptr;
        prompt.openFileAnswers.enqueue(path);
        openLedgerImport(context, &parent);
        return parent.findChild<ImportPreviewWindow*>(QStringLiteral("daorujilu"));
    }
    QString summary(QWidget* window) const { return child<QPlainTextEdit>(*window, "importSummary")->toPlainText(); }
    QStringList purchaseDays() const
    {
        QStringList days;
        for (const QVariantList& row : database.query(QStringLiteral("select riqi from goumaib")).rows)
            days.append(row.at(0).toString());
        return days;
    }

    QTemporaryDir folder;
    QWidget parent;
};

} // namespace

class ImportPreviewWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // The preview says what the file would bring and which row is refused; the tick leaves that row out.
    void previewShowsRefusedRowsAndImportsTheRest()
    {
        PreviewFixture fixture;
        QVERIFY(F::fill(fixture.database));
        ImportPreviewWindow* window = fixture.open(WithRefusedRow);
        QVERIFY(window);
        QCOMPARE(fixture.prompt.shown.first().kind, ScriptedPrompt::Kind::OpenFile);
        const QString summary = fixture.summary(window);
        QVERIFY2(summary.contains(QStringLiteral("文件类型：本程序导出的交易记录")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("交易记录：买入 1 笔，卖出 1 笔，分红 0 笔")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("  第 4 行：分红的基金在这一天没有持有")), qPrintable(summary));
        // The columns found, shown in their combos.
        QCOMPARE(child<QComboBox>(*window, "lie0")->currentText(), QStringLiteral("第1列：交易日期"));
        QCOMPARE(child<QComboBox>(*window, "lie5")->currentText(), QStringLiteral("第6列：确认份额"));
        QCOMPARE(child<QComboBox>(*window, "lie10")->currentText(), QStringLiteral("（没有）"));

        auto* import = child<QPushButton>(*window, "importButton");
        QVERIFY(!import->isEnabled());
        child<QCheckBox>(*window, "skipRefused")->setChecked(true);
        QVERIFY(import->isEnabled());
        QPointer<ImportPreviewWindow> closing(window);
        import->click();
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("已导入 2 条交易记录。有 1 行没有导入。"));
        QCOMPARE(fixture.purchaseDays(), QStringList{QStringLiteral("2024-03-04 00:00:00")});
        QCOMPARE(F::count(fixture.database, QStringLiteral("maichub")), 1);
        QCOMPARE(F::count(fixture.database, QStringLiteral("fenhongjilu")), 0);
        QCOMPARE(fixture.host.reloaded, QStringList{FormName::Holdings});
        QTRY_VERIFY(closing.isNull());
    }

    // An unknown kind is mapped with its combo and a column with the field's combo; each change reads the
    // file again, and the import uses them.
    void combosChangeWhatIsRead()
    {
        PreviewFixture fixture;
        QVERIFY(F::fill(fixture.database));
        ImportPreviewWindow* window = fixture.open(OddKindTwoDates);
        QVERIFY(window);
        auto* import = child<QPushButton>(*window, "importButton");
        QVERIFY2(fixture.summary(window).contains(QStringLiteral("不认识的交易类型：奇怪买入")),
                 qPrintable(fixture.summary(window)));
        QVERIFY(!import->isEnabled());

        child<QComboBox>(*window, "leixing0")->setCurrentText(QStringLiteral("买入"));
        QVERIFY2(fixture.summary(window).contains(QStringLiteral("交易记录：买入 1 笔")),
                 qPrintable(fixture.summary(window)));
        QVERIFY(import->isEnabled());
        auto* date = child<QComboBox>(*window, "lie0");
        date->setCurrentText(QStringLiteral("第6列：到账日期"));
        QVERIFY2(fixture.summary(window).contains(QStringLiteral("日期=到账日期")),
                 qPrintable(fixture.summary(window)));
        // The kind's choice survives the new reading.
        QCOMPARE(child<QComboBox>(*window, "leixing0")->currentText(), QStringLiteral("买入"));

        import->click();
        QCOMPARE(fixture.purchaseDays(), QStringList{QStringLiteral("2024-03-04 00:00:00")});
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("已导入 1 条交易记录。"));
    }

    // A file that cannot be read says why and offers nothing to import.
    void unreadableFileSaysWhy()
    {
        PreviewFixture fixture;
        ImportPreviewWindow* window = fixture.open(QByteArray());
        QVERIFY(window);
        QVERIFY(!fixture.summary(window).isEmpty());
        QVERIFY(!child<QPushButton>(*window, "importButton")->isEnabled());
        QCOMPARE(F::count(fixture.database, QStringLiteral("goumaib")), 0);
    }

    // Cancelling the file box opens nothing.
    void cancelledFileBoxOpensNothing()
    {
        PreviewFixture fixture;
        openLedgerImport(fixture.context, &fixture.parent);
        QVERIFY(!fixture.parent.findChild<ImportPreviewWindow*>());
    }

    // The holdings window's buttons open the preview and export the ledger.
    void holdingsWindowOffersImportAndExport()
    {
        PreviewFixture fixture;
        QVERIFY(F::fill(fixture.database));
        HoldingsWindow window(fixture.context);
        fixture.prompt.openFileAnswers.enqueue(fixture.statement(WithRefusedRow));
        child<QPushButton>(window, "Command4")->click();
        auto* preview = window.findChild<ImportPreviewWindow*>(QStringLiteral("daorujilu"));
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        const QString exported = fixture.folder.filePath(QStringLiteral("账本.xlsx"));
        fixture.prompt.saveFileAnswers.enqueue(exported);
        child<QPushButton>(window, "Command5")->click();
        QCOMPARE(fixture.prompt.lastText(), QStringLiteral("已导出 0 条交易记录到 %1。").arg(exported));
        QVERIFY(QFile::exists(exported));
    }

    // "导出交易记录…" writes the ledger where the user says and tells how much it wrote.
    void exportWritesWhereTheUserSays_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("told");
        QTest::newRow("csv") << QStringLiteral("账本.csv") << QStringLiteral("已导出 3 条交易记录到 %1。");
        QTest::newRow("xlsx") << QStringLiteral("账本.xlsx") << QStringLiteral("已导出 3 条交易记录到 %1。");
        QTest::newRow("other name") << QStringLiteral("账本.txt")
                                    << QStringLiteral("导出的文件名要以 .csv 或 .xlsx 结尾：%1");
    }
    void exportWritesWhereTheUserSays()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, told);
        PreviewFixture fixture;
        QVERIFY(F::fill(fixture.database));
        QVERIFY(fixture.database.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, "
                                                     "shuhuifei, goujinzhi) values ('2024-03-04 00:00:00', ?, '甲', "
                                                     "1100, 0, 0, 0)"),
                                      {F::First}));
        QVERIFY(fixture.database.exec(
            QStringLiteral("insert into maichub (code, riqi, fene, shuhuifei) values (?, '2024-03-06', 100, 0)"),
            {F::First}));
        const QString path = fixture.folder.filePath(fileName);
        fixture.prompt.saveFileAnswers.enqueue(path);
        exportLedgerFile(fixture.context);
        QCOMPARE(fixture.prompt.lastText(), told.arg(path));
        QCOMPARE(QFile::exists(path), !fileName.endsWith(QLatin1String(".txt")));
    }
};

QTEST_MAIN(ImportPreviewWindowTest)
#include "ImportPreviewWindowTest.moc"
