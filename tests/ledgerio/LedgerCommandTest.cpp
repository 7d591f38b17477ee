/*
 * Drives LedgerCommand::run the way a command line would. It gets the arguments, the database
 * settings, a fixed today and out and err streams, and it returns an exit code. exitCodes puts
 * argument errors, dry runs, refused rows, --skip-bad, --kind, --map and export through one table,
 * and for each row it checks the exit code, some printed text and the days of the stored
 * purchases. The two other tests follow a GB18030 platform statement from preview to import, and
 * export the ledger and then import the exported file.
 */
#include "LedgerCommand.h"
#include "LedgerFixture.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cmath>

namespace {

using F = LedgerFixture;

const QByteArray Header = "交易日期,基金代码,基金名称,交易类型,确认金额,确认份额,确认净值,手续费,费率,赎回费率\n";
// 1000 shares of 甲 bought on 4 March at 1.10, 200 sold on 6 March.
const QByteArray Good = Header + "2024-03-04,000001,甲,申购,1100.00,1000.00,1.1000,,0\n"
                                 "2024-03-06,000001,甲,赎回,210.00,200.00,1.0500,,0\n";
// The same and a payout of 乙, which is not held.
const QByteArray Bad = Good + "2024-03-05,000002,乙,现金分红,5.00,,,,\n";
// This kind word is reported as unknown, and the file stays refused until --kind gives the word a
// meaning.
const QByteArray OddKind = Header + "2024-03-04,000001,甲,奇怪买入,1100.00,1000.00,1.1000,,0\n";
// The day it was paid is the day of the file's first column; the shares were confirmed on the last one's.
const QByteArray TwoDates = "交易日期,基金代码,交易类型,确认金额,确认份额,到账日期\n"
                            "2024-03-01,000001,申购,1100,1000,2024-03-04\n";

} // namespace

class LedgerCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" stands for the folder of the files
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");       // on out or err
        QTest::addColumn<QStringList>("stored"); // the days of the purchases stored
        // Only a stored import of 甲's purchase, made on 4 March, yields `fourth`; every dry run,
        // refused run and export leaves `none`.
        const QStringList none;
        const QStringList fourth{QStringLiteral("2024-03-04 00:00:00")};
        // BadArguments is expected for faults in the command line itself, Done for a clean run,
        // and RowsRefused whenever any row is refused.
        QTest::newRow("nothing to do") << QStringList() << int(LedgerCommand::BadArguments)
                                       << QStringLiteral("要给出 import 或 export") << none;
        QTest::newRow("no file") << QStringList{"import", "--dry-run"} << int(LedgerCommand::BadArguments)
                                 << QStringLiteral("要给出文件名") << none;
        QTest::newRow("missing file") << QStringList{"import", "@/没有.csv"} << int(LedgerCommand::BadArguments)
                                      << QStringLiteral("找不到文件") << none;
        // A dry run prints the summary but stores nothing.
        QTest::newRow("dry run") << QStringList{"import", "@/good.csv", "--dry-run"} << int(LedgerCommand::Done)
                                 << QStringLiteral("交易记录：买入 1 笔，卖出 1 笔，分红 0 笔") << none;
        QTest::newRow("import") << QStringList{"import", "@/good.csv"} << int(LedgerCommand::Done)
                                << QStringLiteral("已导入 2 条交易记录。") << fourth;
        // Without --skip-bad, one refused row stops the whole import, so the good purchase is not
        // stored either.
        QTest::newRow("a row refused") << QStringList{"import", "@/bad.csv"} << int(LedgerCommand::RowsRefused)
                                       << QStringLiteral("  第 4 行：分红的基金在这一天没有持有") << none;
        QTest::newRow("a row refused, dry run")
            << QStringList{"import", "--dry-run", "@/bad.csv"} << int(LedgerCommand::RowsRefused)
            << QStringLiteral("不能导入的行 1 行：") << none;
        // --skip-bad stores the two good rows and still exits with RowsRefused, so a script can
        // tell that a row was dropped.
        QTest::newRow("refused row left out")
            << QStringList{"import", "@/bad.csv", "--skip-bad"} << int(LedgerCommand::RowsRefused)
            << QStringLiteral("已导入 2 条交易记录。") << fourth;
        QTest::newRow("unknown kind") << QStringList{"import", "@/odd.csv"} << int(LedgerCommand::RowsRefused)
                                      << QStringLiteral("不认识的交易类型：奇怪买入") << none;
        // The meaning after "=" must be one of the known words: "purchase" is accepted and "buy"
        // gives BadArguments.
        QTest::newRow("kind mapped") << QStringList{"import", "@/odd.csv", "--kind", "奇怪买入=purchase"}
                                     << int(LedgerCommand::Done) << QStringLiteral("已导入 1 条交易记录。") << fourth;
        QTest::newRow("kind mapped to nothing known")
            << QStringList{"import", "@/odd.csv", "--kind", "奇怪买入=buy"} << int(LedgerCommand::BadArguments)
            << QStringLiteral("--kind 里 奇怪买入 的意思 buy 不认识") << none;
        // In TwoDates the first column holds 1 March and column 6 holds 4 March. Mapping 日期 to
        // that column, by its header here or by its 1-based number in the next row, stores the
        // purchase on 4 March.
        QTest::newRow("column by its header") << QStringList{"import", "@/dates.csv", "--map", "日期=到账日期"}
                                              << int(LedgerCommand::Done) << QStringLiteral("日期=到账日期") << fourth;
        QTest::newRow("column by its number") << QStringList{"import", "@/dates.csv", "--map", "日期=6"}
                                              << int(LedgerCommand::Done) << QStringLiteral("已导入 1 条") << fourth;
        // Naming a header the file lacks is an argument error, so nothing is read.
        QTest::newRow("column the header lacks")
            << QStringList{"import", "@/dates.csv", "--map", "日期=成交日期"} << int(LedgerCommand::BadArguments)
            << QStringLiteral("表头里没有“成交日期”这一列") << none;
        // --map accepts only fields it knows; an unknown field name is rejected before any
        // reading.
        QTest::newRow("unknown field") << QStringList{"import", "@/good.csv", "--map", "价格=2"}
                                       << int(LedgerCommand::BadArguments) << QStringLiteral("--map 里不认识的项 价格")
                                       << none;
        QTest::newRow("export to a text file") << QStringList{"export", "@/out.txt"} << int(LedgerCommand::BadArguments)
                                               << QStringLiteral("导出的文件名要以 .csv 或 .xlsx 结尾") << none;
        // export rejects import's options instead of ignoring them.
        QTest::newRow("export takes no options")
            << QStringList{"export", "@/out.csv", "--skip-bad"} << int(LedgerCommand::BadArguments)
            << QStringLiteral("export 不接受参数 --skip-bad") << none;
        // The fixture ledger holds funds and histories but no trades, so the export writes 0
        // records.
        QTest::newRow("export") << QStringList{"export", "@/out.csv"} << int(LedgerCommand::Done)
                                << QStringLiteral("已导出 0 条交易记录") << none;
    }
    void exitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QStringList, stored);
        TestDatabase database;
        QVERIFY(F::fill(database));
        QTemporaryDir folder;
        // The four files are written afresh into a new temporary folder for every row.
        for (const auto& [name, content] :
             {std::pair{"good.csv", Good}, {"bad.csv", Bad}, {"odd.csv", OddKind}, {"dates.csv", TwoDates}}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        // Putting the folder path in place of "@" lets each row name its files without knowing the
        // folder.
        arguments.replaceInStrings(QStringLiteral("@"), folder.path());

        // out and err write into one string, so the expected text is found wherever it was
        // printed.
        QString printed;
        QTextStream out(&printed);
        QTextStream err(&printed);
        QCOMPARE(LedgerCommand::run(arguments, database.settings(), F::Today, out, err), exitCode);
        // QTextStream buffers its writes, so both streams are flushed before `printed` is
        // searched.
        out.flush();
        err.flush();
        QVERIFY2(printed.contains(said), qPrintable(printed));
        QStringList days;
        for (const QVariantList& row : database.query(QStringLiteral("select riqi from goumaib")).rows)
            days.append(row.at(0).toString());
        QCOMPARE(days, stored);
        // For export, a file exists exactly when the run ended in Done, so rows that were rejected
        // must leave no file behind.
        if (arguments.value(0) == QLatin1String("export"))
            QCOMPARE(QFile::exists(arguments.value(1)), exitCode == LedgerCommand::Done);
    }

    // A fund platform's statement as spreadsheet programs in China save it (GBK, lines above the header, units
    // on the figures, a failed trade): the preview, then the import without the refused row.
    void gbkPlatformStatement()
    {
        TestDatabase database;
        QVERIFY(F::fill(database));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("交易确认单.csv"));
        QFile file(path);
        // GB18030 encodes the statement the way GBK files are saved.
        QStringEncoder gbk("GB18030");
        const QByteArray content =
            gbk(QStringLiteral("某基金销售平台交易确认单\r\n"
                               "导出时间：2024-03-08 10:00\r\n"
                               "确认日期,基金代码,基金简称,业务类型,确认状态,确认份额,确认金额,手续费,确认净值\r\n"
                               "2024-03-04,000001,甲,买基金,确认成功,1000.00份,1100.00元,0.00元,1.1000\r\n"
                               "2024-03-04,000001,甲,买基金,失败,0.00份,500.00元,0.00元,\r\n"
                               "2024-03-05,000001,甲,现金分红,确认成功,,100.00元,,\r\n"
                               "2024-03-06,000001,甲,卖基金,确认成功,200.00份,210.00元,0.00元,1.0500\r\n"
                               "2024-03-05,000002,乙,现金分红,确认成功,,5.00元,,\r\n"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();

        QString said;
        QTextStream out(&said);
        // Even as a dry run, the statement exits RowsRefused because 乙 is not held on 5 March.
        QCOMPARE(LedgerCommand::run({"import", path, "--dry-run"}, database.settings(), F::Today, out, out),
                 int(LedgerCommand::RowsRefused));
        out.flush();
        // The failed trade is left out by its status, so one purchase remains. 甲's 100-yuan payout
        // matches the history's 0.10 a share on 1000 shares, so it is counted but not recorded
        // again.
        for (const QString& line :
             {QStringLiteral("文件类型：基金平台对账单"),
              QStringLiteral("交易记录：买入 1 笔，卖出 1 笔，分红 1 笔（其中 1 笔分红净值历史里已有，不另记）"),
              QStringLiteral("不能导入的行 1 行：\n  第 8 行：分红的基金在这一天没有持有")})
            QVERIFY2(said.contains(line), qPrintable(said));
        // A dry run leaves the purchase table empty.
        QCOMPARE(F::count(database, QStringLiteral("goumaib")), 0);

        QCOMPARE(LedgerCommand::run({"import", path, "--skip-bad"}, database.settings(), F::Today, out, out),
                 int(LedgerCommand::RowsRefused));
        // 1000 shares bought at 1.10, the history's 100 yuan paid out, 200 sold at 1.05.
        const HoldingsView view = F::holdings(database);
        // 1000 shares bought less 200 sold leaves 800; the history's 0.10 on 1000 shares gives the
        // 100 received.
        QCOMPARE(view.purchases.size(), 1);
        QVERIFY(std::abs(*view.purchases.first().shares - 800) < 1e-9);
        QVERIFY(std::abs(view.purchases.first().cashReceived - 100) < 1e-9);
        // No payout row is written, because the only payout kept is the history's own.
        QCOMPARE(F::count(database, QStringLiteral("fenhongjilu")), 0);
    }

    // What `export` writes, `import` reads back as records the ledger already has.
    void exportedFileImportsAsAlreadyThere()
    {
        TestDatabase database;
        QVERIFY(F::fill(database));
        QTemporaryDir folder;
        const QString good = folder.filePath(QStringLiteral("good.csv"));
        const QString exported = folder.filePath(QStringLiteral("账本.xlsx"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(Good) == Good.size());
        file.close();
        QString said;
        QTextStream out(&said);
        QCOMPARE(LedgerCommand::run({"import", good}, database.settings(), F::Today, out, out), 0);
        QCOMPARE(LedgerCommand::run({"export", exported}, database.settings(), F::Today, out, out), 0);
        // The purchase, the history's payout on 5 March and the sale.
        QVERIFY2(said.contains(QStringLiteral("已导出 3 条交易记录到 %1。").arg(exported)), qPrintable(said));
        said.clear();
        // The exported file must be recognised as this program's own export, and its purchase and
        // sale reported as already in the ledger.
        QCOMPARE(LedgerCommand::run({"import", exported}, database.settings(), F::Today, out, out), 0);
        out.flush();
        QVERIFY2(said.contains(QStringLiteral("文件类型：本程序导出的交易记录")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("跳过：账本里已有相同的记录 2 行")), qPrintable(said));
        // The tables still hold one purchase and one sale, so reading the export back added
        // nothing.
        QCOMPARE(F::count(database, QStringLiteral("goumaib")), 1);
        QCOMPARE(F::count(database, QStringLiteral("maichub")), 1);
    }
};

QTEST_GUILESS_MAIN(LedgerCommandTest)
#include "LedgerCommandTest.moc"
