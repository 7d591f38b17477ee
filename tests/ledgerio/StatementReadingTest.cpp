/*
 * Feeds whole statements to readStatement, or writes them to a temporary file for
 * readStatementFile, and compares the resulting StatementReading with expected values. The checked
 * values are its kind, header, column map, records, refused rows with their line numbers, and
 * skipped counts. Content is built in memory as GB18030 through gbk, as UTF-8 or as UTF-16. Some
 * tests pass ReadChoices that override the detected columns or map kind words. The last group
 * checks the exact message for files refused as a whole. readingOf wraps readStatement so a failed
 * read logs its error and yields an empty reading that the comparisons then reject.
 */
#include "StatementReading.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

// GB18030 is a superset of GBK, so for these characters the bytes are those a GBK program would
// save.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// The statement read, failing the test with the reading's error when it has none.
StatementReading readingOf(const QByteArray& content, const ReadChoices& choices = {})
{
    // A failed read is logged and replaced by an empty StatementReading, so the test's own
    // comparisons fail rather than the empty optional being dereferenced.
    const StatementResult result = readStatement(content, choices);
    if (!result.reading)
        qWarning().noquote() << "not read:" << result.error;
    return result.reading.value_or(StatementReading{});
}

QString reasonsOf(const StatementReading& reading)
{
    QStringList reasons;
    // Each refused row as its line and reason, one per line, used as the message of a failed
    // QVERIFY2.
    for (const RefusedRow& refused : reading.refused)
        reasons.append(QStringLiteral("%1: %2").arg(refused.line).arg(refused.reason));
    return reasons.join(QLatin1Char('\n'));
}

} // namespace

// Whole statements in the shapes real exports have: lines around the table, repeated headers, statuses,
// encodings and delimiters, refused rows, the user's choices, and whole files that cannot be read.
class StatementReadingTest : public QObject
{
    Q_OBJECT

private slots:
    void readsFundPlatformStatement();
    void readsBrokerStatementSavedAsXls();
    void readsEncodingsAndDelimiters_data();
    void readsEncodingsAndDelimiters();
    void readsMixedEncodings();
    void keepsQuotedLineBreaksInTheirRow();
    void recognisesStatementKind_data();
    void recognisesStatementKind();
    void refusesRows_data();
    void refusesRows();
    void mapsKindWordsAsChosen_data();
    void mapsKindWordsAsChosen();
    void usesChosenColumns();
    void readsWithoutHeaderOnlyWithChosenColumns();
    void refusesEveryRowWhileANeededColumnIsUnknown();
    void refusesWholeFiles_data();
    void refusesWholeFiles();
    void refusesOtherZipContainers();
    void refusesLargeFilesBeforeReadingThem();
};

void StatementReadingTest::readsFundPlatformStatement()
{
    // Two lines sit above the header, and the header is repeated mid-table. Some rows failed or
    // are still pending. A count, a rule and a note sit below. Cells mix units (元, 份), "--" for no
    // value and a slash date, and lines are counted from 1 at the file's first line.
    const QByteArray content = gbk(QStringLiteral(
        "基金交易明细\r\n"
        "导出时间：2024-04-01 10:00:00\r\n"
        "确认日期,基金代码,基金简称,业务类型,确认状态,确认份额,确认金额,手续费,确认净值,关联银行卡\r\n"
        "2024-03-01,000001,华夏成长,买基金,确认成功,--,1000.00元,1.50元,1.2000,招商银行(1234)\r\n"
        "2024/3/5,110011,易方达中小盘,定时定额投资,确认成功,80.00份,500.00元,0.75,6.2500,招商银行(1234)\r\n"
        "2024-03-08,000001,华夏成长,卖基金,确认成功,100.00份,121.00元,0.00,1.2100,招商银行(1234)\r\n"
        "2024-03-09,000001,华夏成长,买基金,确认失败,--,2000.00元,--,--,招商银行(1234)\r\n"
        "2024-03-10,000001,华夏成长,买基金,确认中,--,300.00元,--,--,招商银行(1234)\r\n"
        "确认日期,基金代码,基金简称,业务类型,确认状态,确认份额,确认金额,手续费,确认净值,关联银行卡\r\n"
        "2024-03-15,110011,易方达中小盘,现金分红,确认成功,--,16899.150000000001,--,--,\r\n"
        "2024-03-18,000001,华夏成长,超级转换-转出,确认成功,50.00份,61.00元,0,1.22,\r\n"
        "2024-03-18,161725,招商中证白酒,超级转换-转入,确认成功,60.00份,61.00元,0,1.0167,\r\n"
        "共9笔记录,,,,,,,,,\r\n"
        "--------\r\n"
        "注：以上数据仅供参考\r\n"));
    const StatementReading reading = readingOf(content);

    QCOMPARE(reading.kind, StatementKind::FundPlatform);
    QCOMPARE(reading.header.size(), 10);
    QCOMPARE(reading.header.at(3), QStringLiteral("业务类型"));
    const QHash<ImportField, int> columns{
        {ImportField::Date, 0},   {ImportField::Code, 1},   {ImportField::Name, 2},
        {ImportField::Kind, 3},   {ImportField::Status, 4}, {ImportField::Shares, 5},
        {ImportField::Amount, 6}, {ImportField::Fee, 7},    {ImportField::UnitValue, 8}};
    // Every column is mapped to a field except the last, the bank card.
    QCOMPARE(reading.columns, columns);
    QVERIFY2(reading.refused.isEmpty(), qPrintable(reasonsOf(reading)));
    const QMap<QString, int> skipped{{"失败或撤单", 1}, {"尚未确认", 1}, {"重复的表头", 1}};
    QCOMPARE(reading.skipped, skipped);
    // Two lines above the table and three below it (the count, the rule and the note) make 5.
    QCOMPARE(reading.linesAroundTable, 5);

    QCOMPARE(reading.records.size(), 6);
    const ImportedRecord& purchase = reading.records.at(0);
    QCOMPARE(purchase.line, 4);
    QCOMPARE(purchase.date, QDate(2024, 3, 1));
    QCOMPARE(purchase.code, QStringLiteral("000001"));
    QCOMPARE(purchase.name, QStringLiteral("华夏成长"));
    QCOMPARE(purchase.kind, RecordKind::Purchase);
    QCOMPARE(purchase.amount, std::optional<double>(1000.0));
    // The "--" in the shares cell leaves shares empty, while "1.50元" reads as a fee of 1.5.
    QCOMPARE(purchase.shares, std::nullopt);
    QCOMPARE(purchase.unitValue, std::optional<double>(1.2));
    QCOMPARE(purchase.fee, std::optional<double>(1.5));
    // The regular-investment row is a purchase too, and "80.00份" reads as 80 shares.
    QCOMPARE(reading.records.at(1).kind, RecordKind::Purchase);
    QCOMPARE(reading.records.at(1).shares, std::optional<double>(80.0));
    const ImportedRecord& sale = reading.records.at(2);
    QCOMPARE(sale.line, 6);
    QCOMPARE(sale.kind, RecordKind::Sale);
    QCOMPARE(sale.shares, std::optional<double>(100.0));
    QCOMPARE(sale.fee, std::optional<double>(0.0));
    const ImportedRecord& payout = reading.records.at(3);
    QCOMPARE(payout.line, 10);
    QCOMPARE(payout.kind, RecordKind::Payout);
    // The amount cell 16899.150000000001, with no unit, compares equal to 16899.15.
    QCOMPARE(payout.amount, std::optional<double>(16899.15));
    // A conversion becomes two records on one date: the out leg a sale of 000001, the in leg a
    // purchase of 161725.
    QCOMPARE(reading.records.at(4).kind, RecordKind::Sale);
    QCOMPARE(reading.records.at(4).code, QStringLiteral("000001"));
    QCOMPARE(reading.records.at(5).kind, RecordKind::Purchase);
    QCOMPARE(reading.records.at(5).code, QStringLiteral("161725"));
    QCOMPARE(reading.records.at(5).date, reading.records.at(4).date);
}

void StatementReadingTest::readsBrokerStatementSavedAsXls()
{
    // A desktop client's statement: tab-separated GBK text behind an .xls name, codes and names quoted by
    // formulas, padded cells, trailing tabs, every security and cash line of the account.
    const QByteArray content = gbk(QStringLiteral(
        "成交日期\t证券代码\t证券名称\t操作\t成交数量\t成交价格\t成交金额\t佣金\t印花税\t过户费\t发生金额\t\r\n"
        "20230214\t=\"510310\"\t=\"沪深300ETF易方达\"\t证券买入\t1000\t1.523\t1523.00\t5.00\t0.00\t0.03\t-1528.03\t\r\n"
        "20230215\t=\"600519\"\t=\"贵州茅台\"\t证券买入\t100\t1800.00\t180000.00\t54.00\t0.00\t1.80\t-180055.80\t\r\n"
        "20230216\t=\"113050\"\t=\"南银转债\"\t证券买入\t10\t110.00\t1100.00\t0.10\t0.00\t0.00\t-1100.10\t\r\n"
        "20230217\t=\"204001\"\t=\"GC001\"\t融券回购\t100\t2.10\t100000.00\t1.00\t0.00\t0.00\t-100001.00\t\r\n"
        "20230220\t\t\t银行转证券\t0\t0\t0\t0\t0\t0\t10000.00\t\r\n"
        "20230301\t=\"510310\"\t=\"沪深300ETF易方达\"\t证券卖出\t   500  "
        "\t1.600\t800.00\t5.00\t0.80\t0.02\t794.18\t\r\n"
        "20230315\t=\"159915\"\t=\"创业板ETF\"\t红利入账\t0\t0\t0\t0\t0\t0\t12.34\t\r\n"
        "20230316\t=\"159915\"\t=\"创业板ETF\"\t红利入账\t0\t0\t0\t0\t0\t0\t0\t\r\n"));
    // The file ends in .xls, so readStatementFile has to go by the text inside rather than by the
    // name.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("交割单.xls"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const StatementResult result = readStatementFile(path);
    QVERIFY2(result.reading, qPrintable(result.error));
    const StatementReading& reading = *result.reading;
    QCOMPARE(reading.kind, StatementKind::Broker);
    QCOMPARE(reading.refused.size(), 1); // a payout that moved no cash
    QCOMPARE(reading.refused.at(0).line, 9);
    QCOMPARE(reading.refused.at(0).reason, QStringLiteral("现金分红缺少金额。"));
    // The four other securities and cash lines are skipped, one under each category, rather than
    // refused.
    const QMap<QString, int> skipped{{"股票", 1}, {"债券", 1}, {"回购", 1}, {"资金往来", 1}};
    QCOMPARE(reading.skipped, skipped);
    QCOMPARE(reading.records.size(), 3);
    const ImportedRecord& purchase = reading.records.at(0);
    // The compact date 20230214 and the formula quoting of code and name are read as plain values.
    QCOMPARE(purchase.date, QDate(2023, 2, 14));
    QCOMPARE(purchase.code, QStringLiteral("510310"));
    QCOMPARE(purchase.name, QStringLiteral("沪深300ETF易方达"));
    QCOMPARE(purchase.kind, RecordKind::Purchase);
    QCOMPARE(purchase.shares, std::optional<double>(1000.0));
    QCOMPARE(purchase.unitValue, std::optional<double>(1.523));
    QCOMPARE(purchase.amount, std::optional<double>(1523.0));
    QCOMPARE(purchase.fee, std::optional<double>(5.03)); // commission and the other fees
    const ImportedRecord& sale = reading.records.at(1);
    QCOMPARE(sale.kind, RecordKind::Sale);
    // The padded "   500  " reads as 500 shares; 5.00 commission, 0.80 stamp duty and 0.02
    // transfer fee make 5.82, as 5.00, 0.00 and 0.03 made the purchase's 5.03.
    QCOMPARE(sale.shares, std::optional<double>(500.0));
    QCOMPARE(sale.fee, std::optional<double>(5.82));
    const ImportedRecord& payout = reading.records.at(2);
    QCOMPARE(payout.kind, RecordKind::Payout);
    QCOMPARE(payout.code, QStringLiteral("159915"));
    QCOMPARE(payout.amount, std::optional<double>(12.34)); // the cash it moved, its trade amount being 0
    QCOMPARE(payout.shares, std::nullopt);
    QCOMPARE(payout.unitValue, std::nullopt);
}

void StatementReadingTest::readsEncodingsAndDelimiters_data()
{
    // Each row gives an encoding label, a delimiter and a line end; the labels are matched only in
    // the test body.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("lineEnd");

    QTest::newRow("UTF-8, commas") << "UTF-8"
                                   << ","
                                   << "\n";
    QTest::newRow("UTF-8 with mark, commas, CRLF") << "UTF-8 BOM"
                                                   << ","
                                                   << "\r\n";
    QTest::newRow("UTF-8, tabs") << "UTF-8"
                                 << "\t"
                                 << "\n";
    QTest::newRow("GB18030, commas, CRLF") << "GB18030"
                                           << ","
                                           << "\r\n";
    QTest::newRow("GB18030, tabs") << "GB18030"
                                   << "\t"
                                   << "\r\n";
    QTest::newRow("GB18030, semicolons") << "GB18030"
                                         << ";"
                                         << "\n";
    QTest::newRow("UTF-16 with mark, tabs") << "UTF-16LE BOM"
                                            << "\t"
                                            << "\r\n";
}

void StatementReadingTest::readsEncodingsAndDelimiters()
{
    QFETCH(QString, encoding);
    QFETCH(QString, delimiter);
    QFETCH(QString, lineEnd);
    // Padded cells, a quoted amount with a thousands separator, trailing delimiters.
    const QString text = QStringLiteral("交易日期|基金代码|基金名称|交易类型|确认金额|确认份额|@"
                                        " 2024-03-01 | 000001 |华夏成长|申购|\"1,000.50\"|||@"
                                        "2024-03-02|1|华夏成长|赎回||\"1,200.00\"||@")
                             .replace(QLatin1Char('|'), delimiter)
                             .replace(QLatin1Char('@'), lineEnd);
    QByteArray content;
    // The labels with a mark get the mark's bytes written in front of the encoded text; the last
    // branch serves the UTF-16 row.
    if (encoding == QLatin1String("UTF-8"))
        content = text.toUtf8();
    else if (encoding == QLatin1String("UTF-8 BOM"))
        content = "\xEF\xBB\xBF" + text.toUtf8();
    else if (encoding == QLatin1String("GB18030"))
        content = gbk(text);
    else
        content = QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);

    const StatementReading reading = readingOf(content);
    QVERIFY2(reading.refused.isEmpty(), qPrintable(reasonsOf(reading)));
    QCOMPARE(reading.header.size(), 6);
    QCOMPARE(reading.records.size(), 2);
    QCOMPARE(reading.records.at(0).name, QStringLiteral("华夏成长"));
    // The padded " 000001 " is trimmed, and the second row's code 1 comes back as 000001.
    QCOMPARE(reading.records.at(0).code, QStringLiteral("000001"));
    QCOMPARE(reading.records.at(0).amount, std::optional<double>(1000.5));
    QCOMPARE(reading.records.at(1).code, QStringLiteral("000001"));
    QCOMPARE(reading.records.at(1).kind, RecordKind::Sale);
    // With the amount cell empty, the sale's shares come from the quoted "1,200.00".
    QCOMPARE(reading.records.at(1).shares, std::optional<double>(1200.0));
}

// Both names must decode correctly, so one encoding applied to the whole content would spoil one
// of the two rows.
void StatementReadingTest::readsMixedEncodings()
{
    // Two pastes: the header and a row from a GBK program, a row from a UTF-8 one.
    const QByteArray content = gbk(QStringLiteral("交易日期,基金代码,基金名称,交易类型,确认金额\n"
                                                  "2024-03-01,000001,华夏成长,申购,100\n")) +
                               QStringLiteral("2024-03-02,110011,易方达中小盘,申购,200\n").toUtf8();
    const StatementReading reading = readingOf(content);
    QCOMPARE(reading.records.size(), 2);
    QCOMPARE(reading.records.at(0).name, QStringLiteral("华夏成长"));
    QCOMPARE(reading.records.at(1).name, QStringLiteral("易方达中小盘"));
}

void StatementReadingTest::keepsQuotedLineBreaksInTheirRow()
{
    const QByteArray content = QStringLiteral("交易日期,基金代码,基金名称,交易类型,确认金额\r\n"
                                              "2024-03-01,000001,\"华夏\"\"成长\"\"\r\n二号\",申购,100\r\n"
                                              "2024-03-02,000001,华夏成长,申购,-5\r\n")
                                   .toUtf8();
    const StatementReading reading = readingOf(content);
    QCOMPARE(reading.records.size(), 1);
    QCOMPARE(reading.records.at(0).name, QStringLiteral("华夏\"成长\"\r\n二号"));
    QCOMPARE(reading.refused.size(), 1);
    QCOMPARE(reading.refused.at(0).line, 4); // the line the row starts on, after the quoted line break
}

void StatementReadingTest::recognisesStatementKind_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<StatementKind>("kind");

    // The own export is recognised only by its exact header; one extra column makes it a fund
    // platform statement.
    QTest::newRow("own export") << ownExportHeader().join(QLatin1Char(',')) << StatementKind::OwnExport;
    QTest::newRow("own export and one more column")
        << ownExportHeader().join(QLatin1Char(',')) + QStringLiteral(",备注") << StatementKind::FundPlatform;
    QTest::newRow("fund platform") << "确认日期,基金代码,基金简称,业务类型,确认金额" << StatementKind::FundPlatform;
    QTest::newRow("broker") << "成交日期,证券代码,证券名称,买卖标志,成交金额" << StatementKind::Broker;
    QTest::newRow("other") << "日期,代码,类型,金额" << StatementKind::Other;
}

void StatementReadingTest::recognisesStatementKind()
{
    QFETCH(QString, header);
    QFETCH(StatementKind, kind);
    // The same data row follows each header; only the detected kind is checked.
    const QByteArray content = (header + QStringLiteral("\n2024-03-01,510310,申购,100\n")).toUtf8();
    const StatementResult result = readStatement(content);
    QVERIFY2(result.reading, qPrintable(result.error));
    QCOMPARE(result.reading->kind, kind);
}

void StatementReadingTest::refusesRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("reason");

    // Each row breaks one rule under the header used in refusesRows; the expected reason quotes
    // the cell as written.
    QTest::newRow("negative amount") << "2024-03-02,000001,申购,-500,,,"
                                     << "确认金额“-500”是负数。";
    QTest::newRow("impossible date") << "2024-02-30,000001,申购,500,,,"
                                     << "日期“2024-02-30”无效。";
    QTest::newRow("no date") << ",000001,申购,500,,,"
                             << "缺少日期。";
    QTest::newRow("no code") << "2024-03-02,,申购,500,,,"
                             << "缺少基金代码。";
    QTest::newRow("code too long") << "2024-03-02,1234567,申购,500,,,"
                                   << "基金代码“1234567”不是六位数字。";
    QTest::newRow("no kind") << "2024-03-02,000001,,500,,,"
                             << "缺少交易类型。";
    QTest::newRow("amount in words") << "2024-03-02,000001,申购,五百,,,"
                                     << "确认金额“五百”不是数字。";
    QTest::newRow("purchase without amount") << "2024-03-02,000001,申购,,,,"
                                             << "买入缺少金额。";
    QTest::newRow("sale with an amount only") << "2024-03-02,000001,赎回,500,,,"
                                              << "卖出只有金额、没有份额，不知道卖出了多少份。";
    QTest::newRow("payout without amount") << "2024-03-02,000001,现金分红,,,,"
                                           << "现金分红缺少金额。";
    QTest::newRow("fee rate in words") << "2024-03-02,000001,申购,500,,,一点五"
                                       << "费率“一点五”不是数字。";
}

void StatementReadingTest::refusesRows()
{
    QFETCH(QString, row);
    QFETCH(QString, reason);
    const QString text = QStringLiteral("交易日期,基金代码,交易类型,确认金额,确认份额,手续费,费率\n"
                                        "2024-03-01,000001,申购,1000,,1.5,0.15%\n") +
                         row + QLatin1Char('\n');
    const StatementReading reading = readingOf(text.toUtf8());
    QCOMPARE(reading.records.size(), 1);
    QCOMPARE(reading.records.at(0).feeRate, std::optional<double>(0.15));
    QCOMPARE(reading.records.at(0).fee, std::optional<double>(1.5));
    QCOMPARE(reading.refused.size(), 1);
    QCOMPARE(reading.refused.at(0).line, 3);
    QCOMPARE(reading.refused.at(0).reason, reason);
    // No refused row may land in unknownKinds, the one with no kind included.
    QVERIFY(reading.unknownKinds.isEmpty());
}

void StatementReadingTest::mapsKindWordsAsChosen_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<std::optional<RecordKind>>("kind");

    // A chosen word mapped to an empty optional means its rows are skipped, not read.
    QTest::newRow("not chosen") << false << std::optional<RecordKind>();
    QTest::newRow("chosen as a purchase") << true << std::optional<RecordKind>(RecordKind::Purchase);
    QTest::newRow("chosen to skip") << true << std::optional<RecordKind>();
}

void StatementReadingTest::mapsKindWordsAsChosen()
{
    QFETCH(bool, chosen);
    QFETCH(std::optional<RecordKind>, kind);
    const QByteArray content = QStringLiteral("交易日期,基金代码,交易类型,确认金额,确认份额\n"
                                              "2024-03-01,000001,份额强增,,10\n"
                                              "2024-03-02,000001,份额强增,,20\n"
                                              "2024-03-03,000001,申购,100,\n")
                                   .toUtf8();
    ReadChoices choices;
    if (chosen)
        choices.kindWords.insert(QStringLiteral("份额强增"), kind);
    const StatementReading reading = readingOf(content, choices);

    if (!chosen) {
        // Not chosen: the word is listed once in unknownKinds though it is on two rows, and both
        // rows are refused with reasons naming it.
        QCOMPARE(reading.unknownKinds, QStringList{"份额强增"});
        QCOMPARE(reading.refused.size(), 2);
        QCOMPARE(reading.refused.at(1).line, 3);
        QVERIFY(reading.refused.at(0).reason.contains(QStringLiteral("份额强增")));
        QCOMPARE(reading.records.size(), 1);
        return;
    }
    QVERIFY(reading.unknownKinds.isEmpty());
    QVERIFY2(reading.refused.isEmpty(), qPrintable(reasonsOf(reading)));
    // Chosen to skip: both rows are counted under 选择跳过的类型, and only the purchase is read.
    if (!kind) {
        QCOMPARE(reading.skipped.value(QStringLiteral("选择跳过的类型")), 2);
        QCOMPARE(reading.records.size(), 1);
        return;
    }
    // Chosen as a purchase: the rows are read with no amount, the second with its 20 shares.
    QCOMPARE(reading.records.size(), 3);
    QCOMPARE(reading.records.at(1).kind, *kind);
    QCOMPARE(reading.records.at(1).shares, std::optional<double>(20.0));
}

void StatementReadingTest::usesChosenColumns()
{
    const QByteArray content = QStringLiteral("交易日期,基金代码,交易类型,金额,申购金额,手续费\n"
                                              "2024-03-01,000001,申购,999,1000,1.5\n")
                                   .toUtf8();
    // Left alone, the column headed 金额 (index 3) becomes the amount, giving 999.
    QCOMPARE(readingOf(content).records.value(0).amount, std::optional<double>(999.0));

    ReadChoices choices;
    // Index 4 moves the amount to the 申购金额 column, and -1 for Fee drops that field, so no fee is
    // read though a 手续费 column is present.
    choices.columns.insert(ImportField::Amount, 4);
    choices.columns.insert(ImportField::Fee, -1);
    const StatementReading reading = readingOf(content, choices);
    QCOMPARE(reading.columns.value(ImportField::Amount), 4);
    QVERIFY(!reading.columns.contains(ImportField::Fee));
    QCOMPARE(reading.records.size(), 1);
    QCOMPARE(reading.records.at(0).amount, std::optional<double>(1000.0));
    QCOMPARE(reading.records.at(0).fee, std::nullopt);
}

void StatementReadingTest::readsWithoutHeaderOnlyWithChosenColumns()
{
    const QByteArray content = QStringLiteral("我的记账本\n"
                                              "2024-03-01,000001,申购,1000\n"
                                              "2024-03-05,000001,赎回,,50\n")
                                   .toUtf8();
    // With no line of column names and no chosen columns, the whole file is refused.
    const StatementResult unchosen = readStatement(content);
    QVERIFY(!unchosen.reading);
    QVERIFY2(unchosen.error.startsWith(QStringLiteral("找不到表头")), qPrintable(unchosen.error));

    ReadChoices choices;
    // With every needed column chosen, the header stays empty and the title line counts as the one
    // line around the table.
    choices.columns = {{ImportField::Date, 0},
                       {ImportField::Code, 1},
                       {ImportField::Kind, 2},
                       {ImportField::Amount, 3},
                       {ImportField::Shares, 4}};
    const StatementReading reading = readingOf(content, choices);
    QVERIFY(reading.header.isEmpty());
    QCOMPARE(reading.linesAroundTable, 1);
    QVERIFY2(reading.refused.isEmpty(), qPrintable(reasonsOf(reading)));
    QCOMPARE(reading.records.size(), 2);
    QCOMPARE(reading.records.at(1).line, 3);
    QCOMPARE(reading.records.at(1).shares, std::optional<double>(50.0));
}

void StatementReadingTest::refusesEveryRowWhileANeededColumnIsUnknown()
{
    const QByteArray content = QStringLiteral("交易日期,基金代码,金额,备注\n"
                                              "2024-03-01,000001,1000,第一笔\n"
                                              "2024-03-02,000001,2000,第二笔\n")
                                   .toUtf8();
    const StatementReading reading = readingOf(content);
    QVERIFY(reading.records.isEmpty());
    QCOMPARE(reading.refused.size(), 2);
    // With no kind column found, each row is refused with the same request to name one, and
    // nothing is read.
    QCOMPARE(reading.refused.at(0).reason, QStringLiteral("不知道哪一列是类型，请指定。"));

    ReadChoices choices;
    // Choosing the remark column as Kind and mapping both of its words to purchases turns both
    // rows into records.
    choices.columns.insert(ImportField::Kind, 3);
    choices.kindWords.insert(QStringLiteral("第一笔"), RecordKind::Purchase);
    choices.kindWords.insert(QStringLiteral("第二笔"), RecordKind::Purchase);
    QCOMPARE(readingOf(content, choices).records.size(), 2);
}

void StatementReadingTest::refusesWholeFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    // An empty file and one with only a mark and blank lines get the same message; a header
    // followed only by a count line gets its own.
    QTest::newRow("empty") << QByteArray() << "文件是空的。";
    QTest::newRow("blank lines behind a mark") << QByteArray("\xEF\xBB\xBF\r\n  \r\n") << "文件是空的。";
    QTest::newRow("header only") << QStringLiteral("交易日期,基金代码,交易类型,金额\r\n共0笔记录\r\n").toUtf8()
                                 << "文件只有表头，没有交易记录。";
    // The two rows of raw bytes must be refused from content alone, each with its own message.
    QTest::newRow("binary .xls")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)
        << "这是旧版 Excel 工作簿（.xls），无法直接读取。请在 Excel 或 WPS 里把它另存为 .xlsx 或 "
           "CSV 文件后再导入。";
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                             << "文件既不是 CSV 文本，也不是 .xlsx 工作簿，无法读取。";
    // Text with no recognisable header and a payment app's bill, whose rows carry no fund code,
    // each get a message saying what to do instead.
    QTest::newRow("a letter") << QStringLiteral("你好，\n这是一封信，不是交易记录。\n").toUtf8()
                              << "找不到表头：没有一行写着交易日期、基金代码、交易类型等列名。请指定各列分别是什么。";
    QTest::newRow("payment app bill")
        << gbk(QStringLiteral("支付宝交易记录明细查询\r\n"
                              "交易号,交易创建时间,交易对方,商品名称,金额（元）,收/支,交易状态\r\n"
                              "20240301001,2024-03-01 10:00:00,蚂蚁基金,余额宝-2024.03.01-卖出至余额宝,100.00,收入,"
                              "交易成功\r\n"))
        << "这是支付应用的账单：基金的行只有商品说明（如“…-卖出至余额宝”）和金额，没有基金代码、份额和净值，"
           "认不出是哪只基金，所以不能导入。请改用基金销售平台导出的交易记录、券商的交割单，"
           "或本程序导出的交易记录（CSV 或 .xlsx 文件）。";
}

void StatementReadingTest::refusesWholeFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // readStatement takes bytes alone, so these refusals depend only on the content.
    const StatementResult result = readStatement(content);
    QVERIFY(!result.reading);
    QCOMPARE(result.error, error);
}

void StatementReadingTest::refusesOtherZipContainers()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The zip is named records.csv and holds a readable CSV entry, so the refusal must come from
    // the container itself, not from the name or the entry.
    const QString path = folder.filePath(QStringLiteral("records.csv"));
    const QByteArray entry = QStringLiteral("交易日期,基金代码,交易类型,金额\n2024-03-01,000001,申购,100\n").toUtf8();
    // zipOpen64 with APPEND_STATUS_CREATE starts a new archive; every minizip call is checked, so
    // a failed write cannot pass for a refusal.
    zipFile zip = zipOpen64(path.toLocal8Bit().constData(), APPEND_STATUS_CREATE);
    QVERIFY(zip);
    QCOMPARE(zipOpenNewFileInZip64(zip, "records.csv", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0),
             ZIP_OK);
    QCOMPARE(zipWriteInFileInZip(zip, entry.constData(), unsigned(entry.size())), ZIP_OK);
    QCOMPARE(zipCloseFileInZip(zip), ZIP_OK);
    QCOMPARE(zipClose(zip, nullptr), ZIP_OK);

    const StatementResult result = readStatementFile(path);
    QVERIFY(!result.reading);
    QCOMPARE(result.error, QStringLiteral("这是一个压缩包，不是 .xlsx 工作簿，也不是 CSV 文本。"));
}

void StatementReadingTest::refusesLargeFilesBeforeReadingThem()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("big.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 150 × 1024 × 1024 bytes appear in the message as 150.0 MB, so the size is shown in units of
    // 1024 × 1024 bytes with one decimal.
    QVERIFY(file.resize(qint64(150) * 1024 * 1024)); // sparse: the reader must judge the size alone
    file.close();

    const StatementResult result = readStatementFile(path);
    QVERIFY(!result.reading);
    QCOMPARE(result.error, QStringLiteral("文件有 150.0 MB，超过了 100 MB 的上限，不能导入。请只导出需要的时间段。"));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(StatementReadingTest)
#include "StatementReadingTest.moc"
