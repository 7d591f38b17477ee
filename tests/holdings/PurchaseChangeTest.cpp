#include "PurchaseChange.h"
#include "FundHistoryStore.h"
#include "LedgerBook.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

const QString Fund = QStringLiteral("000001");
const QDate Today(2024, 3, 8);

} // namespace

Q_DECLARE_METATYPE(SaleEntry)

class PurchaseChangeTest : public QObject
{
    Q_OBJECT

private slots:
    // Two purchases of 1000 shares each (1 March and 4 March, all at 1.00); the first one is removed, or
    // lowered to 100, under the sales given.
    void changesNoSaleReliesOn_data()
    {
        QTest::addColumn<QList<SaleEntry>>("sales");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("refusal");
        const QString onePurchase = QStringLiteral("请先在“持仓收益”的交易记录中删除这笔卖出。");
        QTest::newRow("no sale") << QList<SaleEntry>{} << false << QString();
        QTest::newRow("the other purchase holds what is sold")
            << QList<SaleEntry>{{0, Fund, QDate(2024, 3, 5), 800.0, 0}} << false << QString();
        QTest::newRow("a sale relies on it")
            << QList<SaleEntry>{{0, Fund, QDate(2024, 3, 5), 1500.0, 0}} << false
            << QStringLiteral("不能删除这笔购买：2024-03-05 卖出的 1500.00 份要用到它的份额。") + onePurchase;
        QTest::newRow("lowered below a sale")
            << QList<SaleEntry>{{0, Fund, QDate(2024, 3, 5), 1500.0, 0}} << true
            << QStringLiteral("不能这样修改这笔购买：2024-03-05 卖出的 1500.00 份要用到它的份额。") + onePurchase;
        // Without it, the first sale comes before any purchase and the second sells more than is left.
        QTest::newRow("two sales rely on it")
            << QList<SaleEntry>{{0, Fund, QDate(2024, 3, 1), 500.0, 0}, {0, Fund, QDate(2024, 3, 5), 1200.0, 0}}
            << false
            << QStringLiteral("不能删除这笔购买：2024-03-05 卖出的 1200.00 份、2024-03-01 卖出的 500.00 份要用到它的"
                              "份额。请先在“持仓收益”的交易记录中删除这些卖出。");
        QTest::newRow("a sale refused before is not named")
            << QList<SaleEntry>{{0, Fund, QDate(2024, 3, 5), 5000.0, 0}} << false << QString();
    }
    void changesNoSaleReliesOn()
    {
        QFETCH(QList<SaleEntry>, sales);
        QFETCH(bool, lower);
        QFETCH(QString, refusal);
        TestDatabase database;
        Database db = database.open();
        FundHistoryStore store(db);
        QVERIFY(store.replace(Fund, {{QDate(2024, 3, 1), 1.0}, {QDate(2024, 3, 4), 1.0}, {QDate(2024, 3, 5), 1.0}},
                              QDateTime(QDate(2024, 3, 5), QTime(20, 0))));
        for (const QString& day : {QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-03-04 00:00:00")})
            QVERIFY(db.exec(QStringLiteral("insert into goumaib (riqi, code, name, zongjine, shengoufei, shuhuifei, "
                                           "goujinzhi) values (?, ?, '甲', 1000, 0, 0, 1)"),
                            {day, Fund}));
        LedgerBook book(db);
        for (const SaleEntry& sale : sales)
            QVERIFY(book.addSale(sale));

        PurchaseChange change(db, Today);
        const PurchaseRecord lowered{QDate(2024, 3, 1), Fund, QStringLiteral("甲"), 100, 0, 0, 1, 0, 0};
        const PurchaseChange::Outcome outcome = lower ? change.update(1, lowered) : change.remove(1);
        QCOMPARE(outcome, refusal.isEmpty() ? PurchaseChange::Outcome::Done : PurchaseChange::Outcome::Refused);
        QCOMPARE(change.message(), refusal);
        const QueryResult first = database.query(QStringLiteral("select zongjine from goumaib where rowid=1"));
        const QVariant expected = !refusal.isEmpty() ? QVariant(1000.0) : lower ? QVariant(100.0) : QVariant();
        QCOMPARE(first.value(0, 0), expected);
        QVERIFY(!db.exec(QStringLiteral("rollback")));
    }
};

QTEST_GUILESS_MAIN(PurchaseChangeTest)
#include "PurchaseChangeTest.moc"
