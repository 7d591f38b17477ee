#include "ServiceRequest.h"

#include <QTest>
#include <QUrlQuery>

class ServiceRequestTest : public QObject
{
    Q_OBJECT

private slots:
    void asksForOnePageOfAList_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected");

        QTest::newRow("site") << QUrl("https://fund.eastmoney.com") << QDate(2026, 12, 13) << 1
                              << "https://fund.eastmoney.com/data/rankhandler.aspx?op=ph&dt=kf&ft=hh&rs=&gs=0&sc=1nzf"
                                 "&st=desc&sd=2025-12-13&ed=2026-12-13&qdii=&tabSubtype=,,,,,&pi=1&pn=30000&dx=1"
                                 "&v=0.2500000000000000";
        QTest::newRow("leap day, second page, local server")
            << QUrl("http://127.0.0.1:8080/ignored/path") << QDate(2028, 2, 29) << 2
            << "http://127.0.0.1:8080/data/rankhandler.aspx?op=ph&dt=kf&ft=hh&rs=&gs=0&sc=1nzf&st=desc&sd=2027-02-28"
               "&ed=2028-02-29&qdii=&tabSubtype=,,,,,&pi=2&pn=30000&dx=1&v=0.2500000000000000";
    }
    void asksForOnePageOfAList()
    {
        QFETCH(QUrl, base);
        QFETCH(QDate, today);
        QFETCH(int, page);
        QFETCH(QString, expected);

        QCOMPARE(serviceListUrl(base, QStringLiteral("hh"), page, today, 0.25).toString(), expected);
    }

    void refersToTheSitesOwnPage()
    {
        QCOMPARE(serviceReferer(QUrl("https://fund.eastmoney.com")),
                 QByteArray("https://fund.eastmoney.com/fundguzhi.html"));
        QCOMPARE(serviceReferer(QUrl("http://127.0.0.1:8080")), QByteArray("http://127.0.0.1:8080/fundguzhi.html"));
    }
};

QTEST_GUILESS_MAIN(ServiceRequestTest)
#include "ServiceRequestTest.moc"
