/*
 * Table-driven checks of the free functions that classify statement text. recordKindOfWord turns a
 * kind word into a RecordKind or nothing, and each word ownExportKindText writes must read back as
 * its own kind. leftOutByStatus gives the reason a row is left out for its status, empty when the
 * row is kept, and brokerSecurityLeftOut does the same for a broker's security code, empty for a
 * fund trade. Each `_data` slot builds named rows that its partner slot fetches and compares, and
 * QTEST_APPLESS_MAIN runs them without an application object.
 */
#include "KindWords.h"

#include <QTest>

// The kind words of fund platforms, brokers and our own export; statuses; a broker's securities.
class KindWordsTest : public QObject
{
    Q_OBJECT

private slots:
    void readsKindWords_data();
    void readsKindWords();
    void readsOwnExportKinds_data();
    void readsOwnExportKinds();
    void leavesOutByStatus_data();
    void leavesOutByStatus();
    void sortsBrokerSecurities_data();
    void sortsBrokerSecurities();
};

void KindWordsTest::readsKindWords_data()
{
    QTest::addColumn<QString>("word");
    // Using -1 for "no kind" lets an empty optional and every RecordKind share one int column.
    QTest::addColumn<int>("kind"); // -1: not a kind word

    const int purchase = int(RecordKind::Purchase);
    const int sale = int(RecordKind::Sale);
    const int payout = int(RecordKind::Payout);
    // Each word is its own row name, so a failure names the word; QString::fromUtf8 reads the
    // literals as UTF-8 bytes.
    for (const char* word : {"申购", "认购", "买入", "定投", "买基金", "定时定额投资", "基金申购", "证券买入", "买",
                             "超级转换-转入", "基金转换转入", "活期宝充值", "快速充值", "活动发放"})
        QTest::newRow(word) << QString::fromUtf8(word) << purchase;
    for (const char* word : {"赎回", "卖出", "卖基金", "基金赎回", "证券卖出", "卖", "超级转换-转出", "基金转换-转出",
                             "快速取现", "普通取现"})
        QTest::newRow(word) << QString::fromUtf8(word) << sale;
    for (const char* word : {"现金分红", "分红", "红利入账"})
        QTest::newRow(word) << QString::fromUtf8(word) << payout;
    QTest::newRow("红利再投资") << "红利再投资" << int(RecordKind::ReinvestedPayout);
    // Blanks around and inside the word and a full-width dash must give the same kind as the plain
    // "超级转换-转出" in the sale list above.
    QTest::newRow("full-width dash and blanks") << " 超级转换 － 转出 " << sale;
    // A money-fund name and a dash in front of a known word still read as that word's kind.
    QTest::newRow("money fund named in front") << "活期宝-快速取现" << sale;
    QTest::newRow("money fund top-up named in front") << "活期宝－充值" << purchase;
    // A conversion with no direction has no kind, because it could be either a purchase or a sale.
    QTest::newRow("conversion without direction") << "基金转换" << -1;
    QTest::newRow("unknown") << "份额强增" << -1;
    // A purchase word that only opens a longer word is not read as a purchase.
    QTest::newRow("purchase word inside another") << "申购费返还" << -1;
    QTest::newRow("empty") << "" << -1;
}

void KindWordsTest::readsKindWords()
{
    QFETCH(QString, word);
    QFETCH(int, kind);
    const auto read = recordKindOfWord(word);
    // Comparing through -1 lets one QCOMPARE cover both an empty and a filled optional.
    QCOMPARE(read ? int(*read) : -1, kind);
}

void KindWordsTest::readsOwnExportKinds_data()
{
    QTest::addColumn<int>("kind");
    // The row name is the export text itself, so a failing round trip shows which kind's word
    // broke.
    for (RecordKind kind : {RecordKind::Purchase, RecordKind::Sale, RecordKind::Payout, RecordKind::ReinvestedPayout})
        QTest::newRow(qPrintable(ownExportKindText(kind))) << int(kind);
}

void KindWordsTest::readsOwnExportKinds()
{
    QFETCH(int, kind);
    // Round trip: the word written for a kind must be read back as that same kind.
    const auto read = recordKindOfWord(ownExportKindText(RecordKind(kind)));
    QVERIFY(read);
    QCOMPARE(int(*read), kind);
}

void KindWordsTest::leavesOutByStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("why");

    // An empty reason means the row is kept, and the empty-status row shows that a blank status
    // keeps a row too.
    QTest::newRow("confirmed") << "确认成功"
                               << "";
    QTest::newRow("success") << "成功"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("failed") << "确认失败"
                            << "失败或撤单";
    QTest::newRow("cancelled") << "已撤单"
                               << "失败或撤单";
    QTest::newRow("closed") << "交易关闭"
                            << "失败或撤单";
    QTest::newRow("being confirmed") << "确认中"
                                     << "尚未确认";
}

void KindWordsTest::leavesOutByStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, why);
    QCOMPARE(leftOutByStatus(status), why);
}

void KindWordsTest::sortsBrokerSecurities_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("why"); // empty: a fund trade

    // Codes with these leading digits all count as fund trades and get an empty reason.
    for (const char* fund : {"500001", "510310", "520830", "560010", "588000", "159915", "161725", "184801"})
        QTest::newRow(fund) << QString::fromLatin1(fund) << "";
    QTest::newRow("Shanghai stock") << "600519"
                                    << "股票";
    QTest::newRow("STAR market stock") << "688981"
                                       << "股票";
    QTest::newRow("Shenzhen stock") << "000001"
                                    << "股票";
    QTest::newRow("ChiNext stock") << "300750"
                                   << "股票";
    QTest::newRow("convertible bond") << "113050"
                                      << "债券";
    QTest::newRow("treasury bond") << "019547"
                                   << "债券";
    QTest::newRow("Shanghai repo") << "204001"
                                   << "回购";
    QTest::newRow("Shenzhen repo") << "131810"
                                   << "回购";
    // A code outside every listed range is left out under the general reason.
    QTest::newRow("other") << "730001"
                           << "其他证券";
}

void KindWordsTest::sortsBrokerSecurities()
{
    QFETCH(QString, code);
    QFETCH(QString, why);
    QCOMPARE(brokerSecurityLeftOut(code), why);
}

QTEST_APPLESS_MAIN(KindWordsTest)
#include "KindWordsTest.moc"
