/*
 * Tests HistoryRefresh::staleFunds, which picks the funds whose net-value histories need
 * downloading again. It decides from the ledger records, the summary's download time stored in
 * banben and each fund's stored fetch time. Each data row sets up a ledger and a fetch time
 * against a fixed today, download time and history end. The test then stores the history with that
 * fetch time through FundHistoryStore and expects either the one fund or no fund back.
 */
#include "HistoryRefresh.h"
#include "FundHistoryStore.h"
#include "TestDatabase.h"
#include "ValueText.h"

#include <QTest>

namespace {

const QString Fund = QStringLiteral("000001");
// A Wednesday; the summary was downloaded on Monday afternoon, the history ends on the Friday before.
const QDate Today(2024, 3, 20);
const QDateTime Downloaded(QDate(2024, 3, 18), QTime(15, 0));
const QDate HistoryEnd(2024, 3, 15);

// Only the purchase date varies between rows; the other fields stay fixed.
PurchaseEntry purchase(const QDate& date)
{
    return {1, date, Fund, QStringLiteral("甲"), 1000, 0, 0, std::nullopt};
}

} // namespace

// Registering the ledger entry types lets QTest carry lists of them as data columns.
Q_DECLARE_METATYPE(PurchaseEntry)
Q_DECLARE_METATYPE(SaleEntry)
Q_DECLARE_METATYPE(PlanEntry)

class HistoryRefreshTest : public QObject
{
    Q_OBJECT

private slots:
    // One rule for both windows: a history is fetched again when it is older than the summary's download,
    // or when it ends before the last day the ledger prices and was fetched no later than that day.
    void fetchesWhatAFetchCouldBring_data()
    {
        QTest::addColumn<QList<PurchaseEntry>>("purchases");
        QTest::addColumn<QList<SaleEntry>>("sales");
        QTest::addColumn<QList<PlanEntry>>("plans");
        QTest::addColumn<QDateTime>("fetched"); // invalid: never fetched
        QTest::addColumn<bool>("stale");
        // Bought on 1 March, well inside the history that ends on 15 March.
        const QList<PurchaseEntry> bought{purchase(QDate(2024, 3, 1))};
        const QDateTime afterDownload(QDate(2024, 3, 18), QTime(16, 0));
        // Fetched at 16:00 on 18 March, after the 15:00 download, and the ledger prices no day
        // after the history's end.
        QTest::newRow("history reaches every day")
            << bought << QList<SaleEntry>{} << QList<PlanEntry>{} << afterDownload << false;
        QTest::newRow("never fetched") << bought << QList<SaleEntry>{} << QList<PlanEntry>{} << QDateTime() << true;
        QTest::newRow("fetched before the download")
            << bought << QList<SaleEntry>{} << QList<PlanEntry>{} << QDateTime(QDate(2024, 3, 17), QTime(9, 0)) << true;
        // A Saturday has no value: a fetch on Monday brought all there is.
        QTest::newRow("sale on a day without a value, fetched since")
            << bought << QList<SaleEntry>{{1, Fund, QDate(2024, 3, 16), 10.0, 0}} << QList<PlanEntry>{} << afterDownload
            << false;
        // 19 March is after the history's end on 15 March, and a fetch at 08:00 that day counts as
        // no later than it, so the fund is fetched again.
        QTest::newRow("sale after the history, fetched that morning")
            << bought << QList<SaleEntry>{{1, Fund, QDate(2024, 3, 19), 10.0, 0}} << QList<PlanEntry>{}
            << QDateTime(QDate(2024, 3, 19), QTime(8, 0)) << true;
        // The purchase on 19 March comes after the fetch on the 18th, which could not have brought
        // its value.
        QTest::newRow("purchase after the history, fetched before it")
            << QList<PurchaseEntry>{purchase(QDate(2024, 3, 19))} << QList<SaleEntry>{} << QList<PlanEntry>{}
            << afterDownload << true;
        // 1 April is taken as the 20th; a fetch at 09:00 that day is no later than it, so the fund
        // is stale.
        QTest::newRow("purchase dated in the future counts as today")
            << QList<PurchaseEntry>{purchase(QDate(2024, 4, 1))} << QList<SaleEntry>{} << QList<PlanEntry>{}
            << QDateTime(Today, QTime(9, 0)) << true;
        // A monthly plan on the 19th from 19 January has its latest plan day on 19 March, after
        // the history's end and after the fetch.
        PlanEntry monthly{2, Fund, QStringLiteral("甲"), 100, PlanFrequency::Monthly, 19, QDate(2024, 1, 19)};
        QTest::newRow("plan day after the history")
            << QList<PurchaseEntry>{} << QList<SaleEntry>{} << QList<PlanEntry>{monthly} << afterDownload << true;
        // With 19 March skipped, the latest plan day is 19 February, inside the history, so
        // nothing is stale.
        monthly.skipped = {QDate(2024, 3, 19)};
        QTest::newRow("that plan day skipped")
            << QList<PurchaseEntry>{} << QList<SaleEntry>{} << QList<PlanEntry>{monthly} << afterDownload << false;
    }
    void fetchesWhatAFetchCouldBring()
    {
        QFETCH(QList<PurchaseEntry>, purchases);
        QFETCH(QList<SaleEntry>, sales);
        QFETCH(QList<PlanEntry>, plans);
        QFETCH(QDateTime, fetched);
        QFETCH(bool, stale);
        TestDatabase database;
        // Stores the summary's download time in banben, the time each fetch time is compared
        // against.
        QVERIFY(database.exec(QStringLiteral("update banben set jijinshuju=?"), {recordDateTime(Downloaded)}));
        Database db = database.open();
        LedgerRecords records;
        records.purchases = purchases;
        records.sales = sales;
        records.plans = plans;
        const NetValueHistory history{{QDate(2024, 1, 2), 1.0}, {HistoryEnd, 1.1}};
        records.histories.insert(Fund, history);
        // Left out for the never-fetched row, so the store holds no fetch time for the fund.
        if (fetched.isValid()) {
            FundHistoryStore store(db);
            QVERIFY(store.replace(Fund, history, fetched));
        }
        QString error;
        // An empty optional means the check failed, with the reason written to error.
        const auto funds = HistoryRefresh::staleFunds(db, records, Today, &error);
        QVERIFY2(funds, qPrintable(error));
        QCOMPARE(*funds, stale ? QStringList{Fund} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(HistoryRefreshTest)
#include "HistoryRefreshTest.moc"
