/*
 * Tests LedgerImport against the fixture database. import(reading, skip) checks every record of a
 * StatementReading and writes them only when nothing is refused or the refused rows are to be left
 * out; check(reading) reports the same outcome and stores nothing. The tests compare the outcome
 * counts, the raw rows of the ledger tables and the holdings valued from those tables, so each
 * stored column is shown to be read the way the valuation expects.
 */
#include "LedgerImport.h"
#include "LedgerFixture.h"

#include <QTest>

#include <cmath>

namespace {

using F = LedgerFixture;

// A tolerance of 1e-6 absorbs rounding in figures that are derived, such as shares from amount
// divided by unit value.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) < 1e-6;
}

// Returns the first lot with the code, or null when the fund has none.
const Holding* lotOf(const HoldingsView& view, const QString& code)
{
    for (const Holding& holding : view.purchases) {
        if (holding.code == code)
            return &holding;
    }
    return nullptr;
}

// Added after the reason of a sale or payout that has no earlier holding in the ledger.
const QString BeforeThePeriod =
    QStringLiteral("（可能是在这份对账单的时间之前买的）：请先导入更早的记录，或者不导入这一行");

} // namespace

// Registers the list type so it can be a QTest data column.
Q_DECLARE_METATYPE(QList<ImportedRecord>)

class LedgerImportTest : public QObject
{
    Q_OBJECT

private slots:
    // Each kind of record lands where the valuation reads it: confirmed shares beside the purchase, the sale's
    // shares, a payout the history lacks as a recorded one, the history's own payout as nothing, and the
    // choice to reinvest.
    void storesEveryKindOfRecord()
    {
        TestDatabase database;
        QVERIFY(F::fill(database));
        // 1000 yuan paying a 10 yuan fee, for 990 confirmed shares at 1.00.
        ImportedRecord confirmed = F::record(2, QDate(2024, 3, 1), F::First, RecordKind::Purchase, 1000, 990);
        confirmed.unitValue = 1.00;
        confirmed.fee = 10;
        // The 99-yuan payout on 5 March falls on the history's payout day and is only counted; the
        // 5-yuan one on 4 March has no match in the history and is recorded.
        const StatementReading reading = F::reading({
            confirmed,
            F::record(3, QDate(2024, 3, 4), F::Second, RecordKind::Purchase, 210),
            F::record(4, QDate(2024, 3, 6), F::First, RecordKind::Sale, 514.5, 490),
            F::record(5, QDate(2024, 3, 5), F::First, RecordKind::Payout, 99),
            F::record(6, QDate(2024, 3, 4), F::First, RecordKind::Payout, 5),
            F::record(7, QDate(2024, 3, 6), F::Second, RecordKind::ReinvestedPayout, 2, 1),
        });
        Database db = database.open();
        LedgerImport import(db, F::Today);
        const auto outcome = import.import(reading, false);
        QVERIFY2(outcome, qPrintable(import.errorString()));
        QVERIFY(outcome->stored);
        QCOMPARE(outcome->purchases, 2);
        QCOMPARE(outcome->sales, 1);
        // Three payouts: the two cash ones and the reinvested one; payoutsInHistory counts only
        // the 5 March one.
        QCOMPARE(outcome->payouts, 3);
        QCOMPARE(outcome->payoutsInHistory, 1);
        QCOMPARE(outcome->reinvestedFunds, QStringList{F::Second});
        QVERIFY(outcome->refused.isEmpty());

        // shengoufei holds the fee as a percentage, 10 / 1000 × 100 = 1.0. goujinzhi is the given
        // unit value, and 0.0 for 乙, whose row gave none.
        QCOMPARE(database
                     .query(QStringLiteral("select riqi, code, name, zongjine, shengoufei, shuhuifei, goujinzhi "
                                           "from goumaib order by code"))
                     .rows,
                 (QList<QVariantList>{
                     {QStringLiteral("2024-03-01 00:00:00"), F::First, QStringLiteral("甲"), 1000.0, 1.0, 0.0, 1.0},
                     {QStringLiteral("2024-03-04 00:00:00"), F::Second, QStringLiteral("乙"), 210.0, 0.0, 0.0, 0.0}}));
        // Only the confirmed purchase gets a row of shares; 乙's shares are left to the valuation.
        QCOMPARE(database.query(QStringLiteral("select fene from goumaifene")).rows, (QList<QVariantList>{{990.0}}));
        QCOMPARE(database.query(QStringLiteral("select code, riqi, fene, shuhuifei from maichub")).rows,
                 (QList<QVariantList>{{F::First, QStringLiteral("2024-03-06"), 490.0, 0.0}}));
        // The 99-yuan history payout has no row here. The cash payout has NULL shares, and the
        // reinvested one keeps its 1 share.
        QCOMPARE(database.query(QStringLiteral("select code, riqi, jine, fene from fenhongjilu order by riqi")).rows,
                 (QList<QVariantList>{{F::First, QStringLiteral("2024-03-04"), 5.0, QVariant()},
                                      {F::Second, QStringLiteral("2024-03-06"), 2.0, 1.0}}));
        QCOMPARE(database.query(QStringLiteral("select code, zaitouzi from fenhongfangshi")).rows,
                 (QList<QVariantList>{{F::Second, 1}}));

        // 甲: 990 confirmed shares, 5 yuan recorded, the history's 99 yuan, 490 sold at 1.05; 乙: 100 shares
        // bought at 2.10 and 1 confirmed reinvested share.
        const HoldingsView view = F::holdings(database);
        // Only the first lot per fund is looked at, and each fund has one purchase here.
        const Holding* first = lotOf(view, F::First);
        const Holding* second = lotOf(view, F::Second);
        QVERIFY(first && second);
        // 990 − 490 = 500 shares, worth 500 × 1.05 = 525, and 5 + 99 = 104 yuan received. Profit
        // adds value, cash and the sale's 490 × 1.05 = 514.5, then takes off the 1000 paid.
        QVERIFY(near(*first->shares, 500));
        QVERIFY(near(first->cashReceived, 104));
        QVERIFY(near(*first->marketValue, 525));
        QVERIFY(near(*first->profit, 525 + 104 + 490 * 1.05 - 1000));
        // 210 / 2.10 = 100 bought shares plus 1 reinvested share gives 101, worth 101 × 2.00 =
        // 202.
        QVERIFY(near(*second->shares, 101));
        QVERIFY(near(*second->marketValue, 202));
    }

    // A refused row stores nothing; leaving the refused rows out stores the rest.
    void refusedRowsStopTheImport_data()
    {
        QTest::addColumn<QList<ImportedRecord>>("records");
        QTest::addColumn<QList<RefusedRow>>("readingRefused");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        const auto row = [](RecordKind kind, const QString& code, const QDate& date, std::optional<double> amount,
                            std::optional<double> shares = std::nullopt) {
            return QList<ImportedRecord>{F::record(3, date, code, kind, amount, shares)};
        };
        const QDate sold(2024, 3, 6);
        // 999999 is neither in the summary table nor in any stored history.
        QTest::newRow("fund nobody knows")
            << row(RecordKind::Purchase, QStringLiteral("999999"), sold, 100) << QList<RefusedRow>() << 3
            << QStringLiteral("基金代码 999999 在基金汇总数据和已存的净值历史里都没有");
        // Today is 8 March, so 9 March is in the future.
        QTest::newRow("after today") << row(RecordKind::Purchase, F::First, QDate(2024, 3, 9), 100)
                                     << QList<RefusedRow>() << 3 << QStringLiteral("日期 2024-03-09 在今天之后");
        QTest::newRow("negative amount") << row(RecordKind::Purchase, F::First, sold, -100) << QList<RefusedRow>() << 3
                                         << QStringLiteral("金额、份额、净值和手续费不能是负数");
        // With no shares, a sale's size is not worked out from its amount.
        QTest::newRow("sale of an amount only") << row(RecordKind::Sale, F::First, sold, 100) << QList<RefusedRow>()
                                                << 3 << QStringLiteral("卖出没有份额，只凭金额算不出卖出了多少份");
        // The base purchase of 1100 yuan at 1.10 on 4 March gives 1000 shares, so a sale of 1200
        // shares is too large.
        QTest::newRow("more shares than held")
            << row(RecordKind::Sale, F::First, sold, 1260, 1200.0) << QList<RefusedRow>() << 3
            << QStringLiteral("卖出 1200.00 份，多于当日持有的 1000.00 份");
        // 乙 is never bought in the reading, so selling it has nothing to sell from.
        QTest::newRow("sale of a fund bought before the period")
            << row(RecordKind::Sale, F::Second, sold, 20, 10.0) << QList<RefusedRow>() << 3
            << QStringLiteral("卖出的基金在这一天之前没有买入记录") + BeforeThePeriod;
        // 1 March comes before 甲's only purchase on 4 March.
        QTest::newRow("sale before the fund's first purchase")
            << row(RecordKind::Sale, F::First, QDate(2024, 3, 1), 10, 10.0) << QList<RefusedRow>() << 3
            << QStringLiteral("卖出的基金在这一天之前没有买入记录") + BeforeThePeriod;
        QTest::newRow("payout of a fund not held")
            << row(RecordKind::Payout, F::Second, sold, 5) << QList<RefusedRow>() << 3
            << QStringLiteral("分红的基金在这一天没有持有") + BeforeThePeriod;
        QList<ImportedRecord> withoutHistory{
            F::record(3, QDate(2024, 3, 4), F::Unlisted, RecordKind::Purchase, 100, 100),
            F::record(4, sold, F::Unlisted, RecordKind::Sale, 50, 50)};
        QTest::newRow("sale of a fund without a history")
            << withoutHistory << QList<RefusedRow>() << 4 << QStringLiteral("没有净值历史，不知道卖出日的净值");
        // A row the reading already refused is reported with its own line and reason.
        QTest::newRow("row the reading refused")
            << QList<ImportedRecord>() << QList<RefusedRow>{{9, QStringLiteral("不认识的交易类型“转托管”")}} << 9
            << QStringLiteral("不认识的交易类型“转托管”");
    }
    void refusedRowsStopTheImport()
    {
        QFETCH(QList<ImportedRecord>, records);
        QFETCH(QList<RefusedRow>, readingRefused);
        QFETCH(int, line);
        QFETCH(QString, reason);
        TestDatabase database;
        QVERIFY(F::fill(database));
        // 1000 shares of 甲 bought on 4 March.
        StatementReading reading = F::reading(
            QList<ImportedRecord>{F::record(2, QDate(2024, 3, 4), F::First, RecordKind::Purchase, 1100)} + records);
        reading.refused = readingRefused;
        // The rows are taken before the import so a refused run can be shown to have changed
        // nothing.
        const QList<QVariantList> before = F::ledgerRows(database);

        Database db = database.open();
        LedgerImport import(db, F::Today);
        const auto refused = import.import(reading, false);
        QVERIFY2(refused, qPrintable(import.errorString()));
        QCOMPARE(refused->refused.size(), 1);
        QCOMPARE(refused->refused.first().line, line);
        QCOMPARE(refused->refused.first().reason, reason);
        // A refused row keeps every record out, the good base purchase included.
        QVERIFY(!refused->stored);
        QCOMPARE(F::ledgerRows(database), before);

        const auto leftOut = import.import(reading, true);
        QVERIFY(leftOut && leftOut->stored);
        QCOMPARE(leftOut->refused.size(), 1);
        // The ledger starts with no trades, so the table counts must equal what this one import
        // stored.
        QCOMPARE(F::count(database, QStringLiteral("goumaib")), leftOut->purchases);
        QCOMPARE(F::count(database, QStringLiteral("maichub")), leftOut->sales);
        // In every case 甲 still holds the base purchase's 1000 shares, because each refused sale
        // is the one left out.
        QVERIFY(near(*lotOf(F::holdings(database), F::First)->shares, 1000));
    }

    // An earlier sale must leave a recorded later sale its shares.
    void aSaleMustLeaveLaterRecordedSalesTheirShares_data()
    {
        // The ledger holds 1000 shares of 甲 from 4 March and a recorded sale of 800 on 6 March.
        QTest::addColumn<double>("sold");
        QTest::addColumn<QString>("reason");
        QTest::newRow("enough left") << 200.0 << QString();
        // Selling 300 on 4 March would leave 700, short of the 800 the later sale needs; 200
        // leaves exactly 800.
        QTest::newRow("later sale left short")
            << 300.0 << QStringLiteral("导入这些卖出后，账本里 2024-03-06 那次卖出的份额将多于持有的份额");
    }
    void aSaleMustLeaveLaterRecordedSalesTheirShares()
    {
        QFETCH(double, sold);
        QFETCH(QString, reason);
        TestDatabase database;
        QVERIFY(F::fill(database));
        QVERIFY(database.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                             "goujinzhi) values ('2024-03-04 00:00:00', ?, '甲', 1100, 0, 0, 0)"),
                              {F::First}));
        QVERIFY(database.exec(QStringLiteral("insert into maichub (code, riqi, fene, shuhuifei) values (?, "
                                             "'2024-03-06', 800, 0)"),
                              {F::First}));
        Database db = database.open();
        LedgerImport import(db, F::Today);
        const auto outcome =
            import.check(F::reading({F::record(2, QDate(2024, 3, 4), F::First, RecordKind::Sale, sold * 1.1, sold)}));
        QVERIFY(outcome);
        // An empty QString stands for "nothing refused", to match the empty reason of the first
        // row.
        QCOMPARE(outcome->refused.isEmpty() ? QString() : outcome->refused.first().reason, reason);
        QVERIFY(!outcome->stored);
    }

    // The second import of a file finds every record already in the ledger; two equal purchases of one day
    // are two records, and a purchase typed in by hand (no confirmed shares) is the file's purchase.
    void importingTheSameFileTwiceChangesNothing()
    {
        TestDatabase database;
        QVERIFY(F::fill(database));
        QVERIFY(database.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                             "goujinzhi) values ('2024-03-01 00:00:00', ?, '乙', 400, 0, 0, 0)"),
                              {F::Second}));
        // 1500 shares sold for 1575 at 1.05. The 200-yuan payout equals the history's 0.10 on 2000
        // shares, and 乙's 3 yuan is a payout the history lacks.
        const StatementReading reading = F::reading({
            F::record(2, QDate(2024, 3, 1), F::Second, RecordKind::Purchase, 400, 200),
            F::record(3, QDate(2024, 3, 4), F::First, RecordKind::Purchase, 1100, 1000),
            F::record(4, QDate(2024, 3, 4), F::First, RecordKind::Purchase, 1100, 1000),
            F::record(5, QDate(2024, 3, 5), F::First, RecordKind::Payout, 200),
            F::record(6, QDate(2024, 3, 4), F::Second, RecordKind::Payout, 3),
            F::record(7, QDate(2024, 3, 6), F::First, RecordKind::Sale, 1575, 1500),
        });
        Database db = database.open();
        LedgerImport import(db, F::Today);
        const auto first = import.import(reading, false);
        QVERIFY(first && first->stored);
        // Only the hand-entered purchase is already there; the other five records, the history's
        // payout among them, are counted.
        QCOMPARE(first->alreadyInLedger, 1);
        QCOMPARE(first->recordCount(), 5);
        const QList<QVariantList> once = F::ledgerRows(database);
        // The hand-entered row plus the two equal purchases, each stored as its own record.
        QCOMPARE(F::count(database, QStringLiteral("goumaib")), 3);

        const auto second = import.import(reading, false);
        QVERIFY(second && second->stored);
        QVERIFY(second->refused.isEmpty());
        // The history's own payout is matched again, never stored.
        QCOMPARE(second->alreadyInLedger, 5);
        QCOMPARE(second->payoutsInHistory, 1);
        QCOMPARE(second->recordCount(), 1);
        QCOMPARE(F::ledgerRows(database), once);
    }
};

QTEST_GUILESS_MAIN(LedgerImportTest)
#include "LedgerImportTest.moc"
