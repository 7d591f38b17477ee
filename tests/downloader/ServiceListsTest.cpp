#include "ServiceLists.h"
#include "ServiceAnswers.h"
#include "SummaryWriter.h"
#include "TestDatabase.h"

#include <QStringEncoder>
#include <QTest>

namespace {

QStringList codesOf(const QList<FundSummaryRow>& rows)
{
    QStringList codes;
    for (const FundSummaryRow& row : rows)
        codes.append(row.code + QLatin1Char('/') + QString::number(row.leibie));
    return codes;
}

} // namespace

class ServiceListsTest : public QObject
{
    Q_OBJECT

private slots:
    // Two types, a fund in both, a second page: each fund once, with the category of its first type.
    void mergesTheListsInTypeOrder()
    {
        const ServiceListPage gp1 = readServiceListPage(ServiceAnswers::fixture("gp_page1.js"), "text/plain");
        const ServiceListPage gp2 = readServiceListPage(ServiceAnswers::fixture("gp_page2.js"), {});
        const ServiceListPage hh =
            readServiceListPage(ServiceAnswers::fixture("hh_page1.js"), "text/html; charset=utf-8");
        for (const ServiceListPage* page : {&gp1, &gp2, &hh})
            QVERIFY2(page->error.isEmpty() && page->malformed == 0, qPrintable(page->error));
        QCOMPARE(gp1.allPages, 2);

        const QList<FundSummaryRow> rows = mergeServiceLists({gp1.funds + gp2.funds, {}, hh.funds});

        QCOMPARE(codesOf(rows), QStringList({"110011/1", "000001/1", "161725/1", "519069/2", "001938/2", "002001/2"}));
        QCOMPARE(rows.at(3).name, QStringLiteral("青松价值精选混合A"));
        QCOMPARE(rows.at(4).name, QStringLiteral("北辰\"时代先锋\"股票A"));
        QCOMPARE(rows.at(5).name, QStringLiteral("晨光回报&成长 O'Neil,混合"));
    }

    void decodesByTheDeclaredCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("none: UTF-8") << QByteArray("text/plain") << QByteArray("UTF-8");
        QTest::newRow("utf-8") << QByteArray("text/html; charset=utf-8") << QByteArray("UTF-8");
        QTest::newRow("gbk") << QByteArray("application/x-javascript; charset=GBK") << QByteArray("GB18030");
        QTest::newRow("gb2312 quoted") << QByteArray("text/plain;charset=\"gb2312\"") << QByteArray("GB18030");
        QTest::newRow("unknown: UTF-8") << QByteArray("text/plain; charset=x-nonsense") << QByteArray("UTF-8");
    }
    void decodesByTheDeclaredCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, charset);
        const QString name = QStringLiteral("晨光成长𠀀");
        const QByteArray body = QStringEncoder(charset.constData())
                                    .encode(ServiceAnswers::answer({"000001," + name + ",PY,,1,,,,,,,,,,,"}));

        const ServiceListPage page = readServiceListPage(body, contentType);

        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QCOMPARE(page.funds.size(), 1);
        QCOMPARE(page.funds.first().name, name);
    }

    // A GBK body behind a UTF-8 header (or behind none, which means UTF-8) would read as replacement
    // characters and be stored as the funds' names: it is refused whole.
    void refusesAnAnswerNotInItsDeclaredCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("utf-8 declared") << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("none declared") << QByteArray("text/plain");
    }
    void refusesAnAnswerNotInItsDeclaredCharset()
    {
        QFETCH(QByteArray, contentType);
        const QStringList records{ServiceAnswers::record(1), ServiceAnswers::record(2)};
        const QByteArray gbk = QStringEncoder("GB18030").encode(QString::fromUtf8(ServiceAnswers::answer(records)));

        const ServiceListPage page = readServiceListPage(gbk, contentType);

        QCOMPARE(page.error, QStringLiteral("答复的文字不是它声明的 UTF-8 编码，读出来会是乱码。"));
        QVERIFY(page.funds.isEmpty());
        // The same answer in the charset it declares is read.
        QCOMPARE(readServiceListPage(gbk, "text/plain; charset=GBK").funds.size(), 2);
    }

    // The service refusing us is told apart from an answer that is merely malformed.
    void recognisesARefusalOfAccess()
    {
        const ServiceListPage refused =
            readServiceListPage(QStringLiteral("var rankData = {ErrCode:-999,Data:\"无访问权限\"};").toUtf8(), {});
        QVERIFY(refused.accessRefused);
        QCOMPARE(refused.error, QStringLiteral("排行服务拒绝访问（ErrCode -999：无访问权限）。"));

        const ServiceListPage other =
            readServiceListPage(QStringLiteral("var rankData = {ErrCode:-1,Data:\"参数错误\"};").toUtf8(), {});
        QVERIFY(!other.accessRefused);
        QCOMPARE(other.error, QStringLiteral("排行服务答复出错（ErrCode -1：参数错误）。"));
    }

    // Funds that are no funds are counted and left out; a list of nothing but those is refused.
    void countsRecordsThatAreNoFunds()
    {
        const ServiceListPage mixed =
            readServiceListPage(ServiceAnswers::answer({ServiceAnswers::record(1), "000002,短",
                                                        ServiceAnswers::record(3), "000004,A,PY,,x,,,,,,,,,,,",
                                                        "000005," + QString(101, QChar(u'长')) + ",PY,,1,,,,,,,,,,,"}),
                                {});
        QVERIFY(mixed.error.isEmpty());
        QCOMPARE(mixed.funds.size(), 2);
        QCOMPARE(mixed.malformed, 3);

        const ServiceListPage none = readServiceListPage(ServiceAnswers::answer({"000002,短", "x"}), {});
        QCOMPARE(none.error, QStringLiteral("答复中的 2 条基金数据都不是预期的格式。"));
        QVERIFY(none.funds.isEmpty());
    }

    // The service's figures land in the summary's columns; what it lacks is NULL text or 0.
    void writesTheSummaryColumns()
    {
        TestDatabase database;
        Database db = database.open();
        const ServiceListPage page = readServiceListPage(ServiceAnswers::fixture("hh_page1.js"), {});
        SummaryWriter writer(db);
        QCOMPARE(writer.write(SummaryRows{mergeServiceLists({{}, {}, page.funds}), QList<FundSummaryRow>()},
                              QDateTime::currentDateTime()),
                 SummaryWriter::Result::Written);

        const QueryResult stored = database.query(QStringLiteral(
            "select code, name, ernianxing, sannianxing, xianping, xiapuping, unitvalue, jinnianrate, zhourate, "
            "yuerate, "
            "sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, xiapu, leibie, fengbi "
            "from newguizongb where code in ('000001','519069') order by code"));
        QCOMPARE(stored.rows,
                 QList<QVariantList>(
                     {{"000001", "晨光成长", QVariant(), QVariant(), QVariant(), QVariant(), 1.052, 4.2, -1.2, 0.8,
                       2.1,      -3.4,       10.5,       0.0,        0.0,        260.1,      0.0,   0.0, 2LL,  2LL},
                      {"519069",   "青松价值精选混合A",
                       QVariant(), QVariant(),
                       QVariant(), QVariant(),
                       0.0,        0.0,
                       0.0,        0.0,
                       0.0,        0.0,
                       0.0,        0.0,
                       0.0,        0.0,
                       0.0,        0.0,
                       2LL,        2LL}}));
        QCOMPARE(
            database.query(QStringLiteral("select sannianrate, ernianrate from newguizongb where code='001938'")).rows,
            QList<QVariantList>({{0.8, 0.7}}));
    }
};

QTEST_GUILESS_MAIN(ServiceListsTest)
#include "ServiceListsTest.moc"
