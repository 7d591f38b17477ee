#include "PurchaseBook.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

PurchaseRecord record(const QString& code, QDate date, double amount = 1000)
{
    PurchaseRecord r;
    r.date = date;
    r.code = code;
    r.name = QStringLiteral("基金") + code;
    r.amount = amount;
    r.subscriptionFee = 1.5;
    r.redemptionFee = 0.5;
    r.buyValue = 1;
    r.sellValue = 1.2;
    r.profit = 176.09;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(PurchaseSaving)

class PurchaseBookTest : public QObject
{
    Q_OBJECT

private slots:
    void insertStoresEveryColumn()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        PurchaseBook book(db);
        PurchaseRecord r = record(QStringLiteral("00'1"), QDate(2008, 3, 7));
        r.name = QStringLiteral("O'Neil's 基金");
        const auto rowid = book.insert(r);
        QVERIFY(rowid);
        const QueryResult stored = fixture.query(QStringLiteral("select riqi, code, name, zongjine, shengoufei, "
                                                                "shuhuifei, goujinzhi, shujinzhi, shouyi from goumaib "
                                                                "where rowid=?"),
                                                 {*rowid});
        QCOMPARE(stored.rows.value(0),
                 (QVariantList{"2008-03-07 00:00:00", "00'1", "O'Neil's 基金", 1000.0, 1.5, 0.5, 1.0, 1.2, 176.09}));
        QCOMPARE(book.isCodeListed(QStringLiteral("00'1")), std::optional<bool>(true));
        QCOMPARE(book.isCodeListed(QStringLiteral("00")), std::optional<bool>(false));
    }

    void listsNewestFirstThenInInsertionOrder()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        PurchaseBook book(db);
        QVERIFY(book.insert(record(QStringLiteral("A"), QDate(2008, 1, 1))));
        QVERIFY(book.insert(record(QStringLiteral("B"), QDate(2009, 1, 1))));
        QVERIFY(book.insert(record(QStringLiteral("C"), QDate(2008, 1, 1))));
        const auto rows = book.rows();
        QVERIFY(rows);
        QCOMPARE(rows->columns, (QStringList{"ID", "购买日期", "基金代码", "基金名称", "购买总金额", "申购费率",
                                             "赎回费率", "购买日累计净值", "赎回日累计净值", "收益额"}));
        QStringList codes;
        for (int row = 0; row < rows->rowCount(); ++row)
            codes.append(rows->value(row, 2).toString());
        QCOMPARE(codes, (QStringList{"B", "A", "C"}));
        QCOMPARE(rows->value(0, 0).toLongLong(), 2);
    }

    // update writes the record with that rowid and no other; savingOf decides whether a save may.
    void updateChangesTheSelectedRecord()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        PurchaseBook book(db);
        const auto first = book.insert(record(QStringLiteral("000001"), QDate(2008, 1, 1)));
        const auto second = book.insert(record(QStringLiteral("000002"), QDate(2008, 1, 2)));
        QVERIFY(first && second);
        PurchaseRecord changed = record(QStringLiteral("000001"), QDate(2010, 5, 6), 2000);
        QVERIFY(book.update(*second, changed));
        const QueryResult rows = fixture.query(QStringLiteral("select rowid, code, zongjine, riqi from goumaib "
                                                              "order by rowid"));
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.rows.at(0), (QVariantList{*first, "000001", 1000.0, "2008-01-01 00:00:00"}));
        QCOMPARE(rows.rows.at(1), (QVariantList{*second, "000001", 2000.0, "2010-05-06 00:00:00"}));
    }

    // Only the record the calculator was filled from, and only while it holds the same code, is saved
    // over; everything else is another purchase.
    void savingNeverReplacesAnotherFund_data()
    {
        QTest::addColumn<qint64>("filledFrom"); // 0: the calculator was not filled from a record
        QTest::addColumn<QString>("code");
        QTest::addColumn<PurchaseSaving>("saving");
        QTest::newRow("copied record, same code") << qint64(1) << "000001" << PurchaseSaving::UpdateRecord;
        QTest::newRow("copied record, another listed code") << qint64(1) << "000002" << PurchaseSaving::AddPurchase;
        QTest::newRow("copied record, unlisted code") << qint64(1) << "161725" << PurchaseSaving::AddAfterConfirming;
        QTest::newRow("nothing copied, listed code") << qint64(0) << "000001" << PurchaseSaving::AddPurchase;
        QTest::newRow("copied record since deleted") << qint64(42) << "000001" << PurchaseSaving::AddPurchase;
        QTest::newRow("quote in the code") << qint64(1) << "0'1" << PurchaseSaving::AddAfterConfirming;
    }
    void savingNeverReplacesAnotherFund()
    {
        QFETCH(qint64, filledFrom);
        QFETCH(QString, code);
        QFETCH(PurchaseSaving, saving);
        TestDatabase fixture;
        Database db = fixture.open();
        PurchaseBook book(db);
        QVERIFY(book.insert(record(QStringLiteral("000001"), QDate(2009, 1, 1))));
        QVERIFY(book.insert(record(QStringLiteral("000002"), QDate(2008, 1, 1))));
        const auto decided = book.savingOf(code, filledFrom ? std::optional<qint64>(filledFrom) : std::nullopt);
        QVERIFY(decided);
        QCOMPARE(*decided, saving);
        QVERIFY(book.errorString().isEmpty());
    }

    void updateOfAMissingRecordFails()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        PurchaseBook book(db);
        QVERIFY(book.insert(record(QStringLiteral("000001"), QDate(2008, 1, 1))));
        QVERIFY(!book.update(42, record(QStringLiteral("000001"), QDate(2009, 1, 1))));
        QCOMPARE(book.errorString(), PurchaseRecordGone);
        QCOMPARE(fixture.query(QStringLiteral("select riqi from goumaib")).value(0, 0).toString(),
                 QStringLiteral("2008-01-01 00:00:00"));
    }

    void removesByRowid()
    {
        TestDatabase fixture;
        Database db = fixture.open();
        PurchaseBook book(db);
        const auto first = book.insert(record(QStringLiteral("000001"), QDate(2008, 1, 1)));
        const auto second = book.insert(record(QStringLiteral("000001"), QDate(2008, 1, 2)));
        QVERIFY(book.remove(*first));
        QCOMPARE(fixture.query(QStringLiteral("select rowid from goumaib")).rows, (QList<QVariantList>{{*second}}));
        QVERIFY(book.remove(*second));
        const auto rows = book.rows();
        QVERIFY(rows);
        QVERIFY(rows->isEmpty());
    }

    void looksUpFundName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("listed") << "000001" << std::optional<QString>(QStringLiteral("华夏成长"));
        QTest::newRow("listed without name") << "000009" << std::optional<QString>(QString());
        QTest::newRow("not listed") << "00000" << std::optional<QString>();
        QTest::newRow("quote") << "0'1" << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
    }
    void looksUpFundName()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, name);
        TestDatabase fixture;
        QVERIFY(fixture.execScript(QStringLiteral("insert into newguizongb (code, name) values ('000001', '华夏成长');"
                                                  "insert into newguizongb (code) values ('000009');")));
        Database db = fixture.open();
        PurchaseBook book(db);
        QCOMPARE(book.fundName(code), name);
        QVERIFY(book.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PurchaseBookTest)
#include "PurchaseBookTest.moc"
