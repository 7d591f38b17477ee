#include "FundProfileAction.h"

#include "WebFixture.h"

#include <QTest>

class FundProfileActionTest : public QObject
{
    Q_OBJECT

private slots:
    void profileUrl_data();
    void profileUrl();
    void viewFundProfile_data();
    void viewFundProfile();
};

void FundProfileActionTest::profileUrl_data()
{
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("url");
    QTest::newRow("placeholder twice") << "http://f.example/f10/{$jjdm$}.html?c={$jjdm$}"
                                       << "000001"
                                       << "http://f.example/f10/000001.html?c=000001";
    QTest::newRow("no placeholder") << "http://f.example/all.html"
                                    << "000001"
                                    << "http://f.example/all.html";
    QTest::newRow("placeholder in another case") << "http://f.example/{$JJDM$}.html"
                                                 << "000001"
                                                 << "http://f.example/{$JJDM$}.html";
    QTest::newRow("empty template") << ""
                                    << "000001"
                                    << "";
    QTest::newRow("placeholder only") << "{$jjdm$}"
                                      << "12"
                                      << "12";
}

void FundProfileActionTest::profileUrl()
{
    QFETCH(QString, urlTemplate);
    QFETCH(QString, code);
    QFETCH(QString, url);
    QCOMPARE(fundProfileUrl(urlTemplate, code), url);
}

void FundProfileActionTest::viewFundProfile_data()
{
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QString>("pending");
    QTest::newRow("profile page") << "https://fundf10.eastmoney.com/jbgk_{$jjdm$}.html"
                                  << "https://fundf10.eastmoney.com/jbgk_161725.html";
    QTest::newRow("short template") << "ab"
                                    << "ab";
}

void FundProfileActionTest::viewFundProfile()
{
    QFETCH(QString, urlTemplate);
    QFETCH(QString, pending);
    WebFixture fixture;
    QVERIFY(fixture.database.isValid());
    QVERIFY(fixture.database.exec(QStringLiteral("UPDATE banben SET gaikuangurl = ?"), {urlTemplate}));
    ::viewFundProfile(fixture.context, FundRef{QStringLiteral("161725")});

    QCOMPARE(fixture.session.pendingInfoUrl, pending);
    QCOMPARE(fixture.host.shown, QStringList{"Form15"});
    QVERIFY(fixture.prompt.shown.isEmpty());
}

QTEST_GUILESS_MAIN(FundProfileActionTest)
#include "FundProfileActionTest.moc"
