/*
 * Checks that a ledger exported as CSV or .xlsx reads back as the program's own export and, once
 * imported into a fresh database with the same fund histories, gives holdings equal to the cent.
 * Both databases get their funds from fillWithCashFund, and only the source gets fillLedger's
 * records. figures flattens a HoldingsView into sorted lines so the two views compare line for
 * line. Two more cases check that ledgerStatement leaves out and counts a sale it cannot book, and
 * that exportLedger refuses a name ending in neither .csv nor .xlsx.
 */
#include "LedgerExport.h"
#include "LedgerFixture.h"
#include "LedgerImport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using F = LedgerFixture;

// Code of the fourth fund, 丁; source and target both get it from fillWithCashFund, so imported
// records for it find the same fund and history.
const QString Cash = QStringLiteral("000004");

// The fixture's funds and a fourth, 丁, that pays 0.20 a share on 5 March in cash.
bool fillWithCashFund(const TestDatabase& database)
{
    // The fixture's data and the insert must both succeed before the history is written; a false
    // return lets the caller fail the test through QVERIFY.
    if (!F::fill(database) ||
        !database.exec(QStringLiteral("insert into newguizongb (code, name, unitvalue, leibie, fengbi) values "
                                      "(?, '丁', 1.0, 1, 2)"),
                       {Cash}))
        return false;
    Database db = database.open();
    // Replaces the history of Cash with four days, stamped F::Today at 18:00; the 5 March day
    // carries the 0.20 payout next to its 0.85 value.
    return FundHistoryStore(db).replace(Cash,
                                        {F::day(QDate(2024, 3, 1), 1.00), F::day(QDate(2024, 3, 4), 1.02),
                                         F::day(QDate(2024, 3, 5), 0.85, 0.20), F::day(QDate(2024, 3, 6), 0.90)},
                                        QDateTime(F::Today, QTime(18, 0)));
}

// A ledger with every kind of record: purchases typed in (with a fee), one with confirmed shares, a plan's
// purchase, a sale of some shares and one of all ("全部"), the history's payouts in cash and reinvested, a
// recorded cash payout the history lacks and a recorded reinvested one with its confirmed share.
bool fillLedger(const TestDatabase& database)
{
    // One insert serves every purchase: its last three placeholders take shengoufei, shuhuifei and
    // goujinzhi in that order, so 甲's first purchase binds 1.5, 0.5 and 0, and its second binds
    // 1.2 as goujinzhi.
    const QString purchase = QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                            "goujinzhi, shujinzhi, shouyi) values (?, ?, ?, ?, ?, ?, ?, 0, 0)");
    // The && chain stops at the first failed statement. The goumaifene row must follow 乙's
    // purchase directly, because it takes max(rowid) of goumaib as its purchase and gives that
    // purchase 199.5 shares. The maichub row with NULL fene is the sale of all shares, and the
    // fenhongfangshi rows mark 甲 and 乙, which the import later reports as reinvestedFunds.
    return database.exec(purchase, {QStringLiteral("2024-03-01 00:00:00"), F::First, QStringLiteral("甲"), 1000.0, 1.5,
                                    0.5, 0.0}) &&
           database.exec(purchase, {QStringLiteral("2024-03-02 00:00:00"), F::First, QStringLiteral("甲"), 550.0, 0.0,
                                    0.0, 1.2}) &&
           database.exec(purchase, {QStringLiteral("2024-03-01 00:00:00"), F::Second, QStringLiteral("乙"), 400.0, 0.0,
                                    1.0, 2.0}) &&
           database.exec(QStringLiteral(
               "insert into goumaifene (goumai, fene) values ((select max(rowid) from goumaib), 199.5)")) &&
           database.exec(purchase,
                         {QStringLiteral("2024-03-01 00:00:00"), Cash, QStringLiteral("丁"), 500.0, 0.0, 0.0, 0.0}) &&
           database.exec(QStringLiteral("insert into dingtoub (code, name, jine, zhouqi, ri, kaishi, shengoufei, "
                                        "shuhuifei) values (?, '乙', 210, 1, 1, '2024-03-02', 0, 1.5)"),
                         {F::Second}) &&
           database.exec(QStringLiteral("insert into maichub (code, riqi, fene, shuhuifei) values "
                                        "(?, '2024-03-06', 300, 0.5), (?, '2024-03-06', NULL, 0.5)"),
                         {F::First, F::Second}) &&
           database.exec(QStringLiteral("insert into fenhongjilu (code, riqi, jine, fene) values "
                                        "(?, '2024-03-04', 7.5, NULL), (?, '2024-03-05', 2.2, 1)"),
                         {Cash, F::Second}) &&
           database.exec(QStringLiteral("insert into fenhongfangshi (code, zaitouzi) values (?, 1), (?, 1)"),
                         {F::First, F::Second});
}

qint64 cents(std::optional<double> value)
{
    return value ? std::llround(*value * 100) : -1;
}

// The holdings view to the cent, lot for lot in a fixed order: whether a lot was a plan's purchase or a
// record is no figure of it.
QStringList figures(const HoldingsView& view)
{
    QStringList lots;
    for (const Holding& lot : view.purchases)
        lots.append(QStringLiteral("%1 %2 %3 份%4 市值%5 成本%6 现金%7 已实现%8 收益%9 note=%10")
                        .arg(lot.code, lot.purchaseDate.toString(Qt::ISODate))
                        .arg(cents(lot.amount))
                        .arg(cents(lot.shares))
                        .arg(cents(lot.marketValue))
                        .arg(cents(lot.costHeld))
                        .arg(cents(lot.cashReceived))
                        .arg(cents(lot.realisedProfit))
                        .arg(cents(lot.profit))
                        .arg(lot.note));
    // Sorting makes the comparison independent of the order in which each view lists its lots; the
    // events are sorted for the same reason.
    lots.sort();
    QStringList events;
    for (const LedgerEvent& event : view.events)
        events.append(QStringLiteral("%1 %2 %3 份%4 金额%5 %6")
                          .arg(int(event.kind))
                          .arg(event.code, event.date.toString(Qt::ISODate))
                          .arg(cents(event.shares))
                          .arg(cents(event.amount))
                          .arg(event.problem));
    events.sort();
    // Two views give equal lists only when every lot, every event and the totals match.
    return lots + events +
           QStringList{QStringLiteral("合计 市值%1 收益%2 现金%3")
                           .arg(cents(view.total.marketValue))
                           .arg(cents(view.total.profit))
                           .arg(cents(view.total.cashReceived))};
}

} // namespace

// QTEST_GUILESS_MAIN runs each private slot as a test; a slot ending in _data fills the rows for
// the slot of the same name.
class LedgerRoundTripTest : public QObject
{
    Q_OBJECT

private slots:
    // Export, then import into an empty ledger with the same histories: the same holdings, to the cent.
    void exportedLedgerImportsToTheSameHoldings_data()
    {
        // The round trip runs once with a .csv name and once with a .xlsx name; exportLedger goes
        // by that suffix, as exportNeedsACsvOrXlsxName shows.
        QTest::addColumn<QString>("fileName");
        QTest::newRow("csv") << QStringLiteral("交易记录.csv");
        QTest::newRow("xlsx") << QStringLiteral("交易记录.xlsx");
    }
    void exportedLedgerImportsToTheSameHoldings()
    {
        QFETCH(QString, fileName);
        TestDatabase original;
        QVERIFY(fillWithCashFund(original));
        QVERIFY(fillLedger(original));
        const HoldingsView before = F::holdings(original);
        // Every lot is valued and every sale and payout booked, so the comparison covers them all.
        QCOMPARE(before.purchases.size(), 5);
        for (const Holding& lot : before.purchases)
            QVERIFY2(lot.isValued(), qPrintable(lot.code));
        for (const LedgerEvent& event : before.events)
            QVERIFY2(event.problem.isEmpty(), qPrintable(event.problem));

        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        Database source = original.open();
        // unbookedSales must be 0, or some sale would be missing from the file and the holdings
        // could not match.
        const LedgerExportResult exported = exportLedger(source, path, F::Today);
        QVERIFY2(exported.error.isEmpty(), qPrintable(exported.error));
        QCOMPARE(exported.unbookedSales, 0);
        // 5 purchases, 2 sales, the recorded payouts and the history's payouts of 甲 and 丁.
        QCOMPARE(exported.records, 11);

        // The file must come back as the program's own export with no row refused, or records
        // would be lost before the import.
        const StatementResult read = readStatementFile(path);
        QVERIFY2(read.reading, qPrintable(read.error));
        QCOMPARE(read.reading->kind, StatementKind::OwnExport);
        QVERIFY(read.reading->refused.isEmpty());
        // The target has the same funds and histories but no ledger records, so every holding it
        // ends with comes from the file.
        TestDatabase empty;
        QVERIFY(fillWithCashFund(empty));
        Database target = empty.open();
        LedgerImport import(target, F::Today);
        const auto outcome = import.import(*read.reading, false);
        QVERIFY2(outcome, qPrintable(import.errorString()));
        QVERIFY(outcome->stored);
        // All 11 exported records come in; payoutsInHistory must match the 2 history payouts that
        // went into the export.
        QCOMPARE(outcome->recordCount(), 11);
        QCOMPARE(outcome->payoutsInHistory, 2);
        QCOMPARE(outcome->reinvestedFunds, (QStringList{F::First, F::Second}));

        QCOMPARE(figures(F::holdings(empty)), figures(before));
    }

    // A sale the ledger cannot book is left out and counted, not written as if it had happened.
    void unbookedSalesAreLeftOut()
    {
        TestDatabase database;
        QVERIFY(F::fill(database));
        // 甲 gets one purchase, on 4 March; the sales of 5000 and 100 shares on 6 March are then
        // booked against it, and the test expects exactly one left out.
        QVERIFY(database.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                             "goujinzhi) values ('2024-03-04 00:00:00', ?, '甲', 1100, 0, 0, 0)"),
                              {F::First}));
        QVERIFY(database.exec(QStringLiteral("insert into maichub (code, riqi, fene, shuhuifei) values "
                                             "(?, '2024-03-06', 5000, 0), (?, '2024-03-06', 100, 0)"),
                              {F::First, F::First}));
        Database db = database.open();
        QString error;
        // records is an optional; when it is empty the test prints what readLedgerRecords left in
        // error.
        const auto records = readLedgerRecords(db, &error);
        QVERIFY2(records, qPrintable(error));
        int unbooked = 0;
        // The statement is built from the records and their holdings valued at F::Today, and the
        // number of sales left out is written to unbooked.
        const SheetTable table = ledgerStatement(*records, valueHoldings(*records, F::Today), &unbooked);
        QCOMPARE(unbooked, 1);
        QCOMPARE(table.headers, ownExportHeader());
        QStringList kinds;
        // Column 0 holds the date, 3 the kind word and 5 the shares, empty for the purchase and
        // the payout; the 5 March payout is not inserted here, so it comes from the fixture's
        // data.
        for (const QList<SheetCell>& row : table.rows)
            kinds.append(row.at(0).text + QLatin1Char(' ') + row.at(3).text + QLatin1Char(' ') + row.at(5).text);
        QCOMPARE(kinds, (QStringList{QStringLiteral("2024-03-04 申购 "), QStringLiteral("2024-03-05 现金分红 "),
                                     QStringLiteral("2024-03-06 赎回 100.00")}));
    }

    void exportNeedsACsvOrXlsxName()
    {
        TestDatabase database;
        Database db = database.open();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("交易记录.txt"));
        // A .txt name gives an error naming the path, and no file is created.
        QCOMPARE(exportLedger(db, path, F::Today).error,
                 QStringLiteral("导出的文件名要以 .csv 或 .xlsx 结尾：%1").arg(path));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(LedgerRoundTripTest)
#include "LedgerRoundTripTest.moc"
