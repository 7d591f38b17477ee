#include "BrowserRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class BrowserRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void captionFromTitle_data();
    void captionFromTitle();
    void navigableUrls_data();
    void navigableUrls();
    void localPagesOnlyInsideTheProgramFolder();
    void addressFromText_data();
    void addressFromText();
};

void BrowserRulesTest::captionFromTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::newRow("cut before the first underscore") << "ABC_DEF_GHI"
                                                     << "ABC";
    QTest::newRow("25 characters without underscore") << "ABCDEFGHIJKLMNOPQRSTUVWXY"
                                                      << "ABCDEFGHIJKLMNOPQRS";
    QTest::newRow("exactly 19") << "ABCDEFGHIJKLMNOPQRS"
                                << "ABCDEFGHIJKLMNOPQRS";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("underscore first") << "_ABC"
                                      << "";
    QTest::newRow("cut then shortened") << "华夏成长混合(000001)基金净值估算_基金档案_天天基金网"
                                        << "华夏成长混合(000001)基金净值估";
    QTest::newRow("long Chinese title") << QString(30, QChar(0x57FA)) << QString(19, QChar(0x57FA));
    QTest::newRow("no half character at the cut")
        << QString(18, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600") << QString(18, QLatin1Char('a'));
}

void BrowserRulesTest::captionFromTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QCOMPARE(::captionFromTitle(title), caption);
}

void BrowserRulesTest::navigableUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("navigable");
    QTest::newRow("http") << "http://fund.eastmoney.com/fund.html" << true;
    QTest::newRow("https") << "https://fundf10.eastmoney.com/jbgk_000001.html" << true;
    QTest::newRow("blank page") << "about:blank" << true;
    QTest::newRow("other about page") << "about:config" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mail") << "mailto:someone@example.com" << false;
    QTest::newRow("program scheme") << "tencent://message/?uin=1" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    QTest::newRow("ftp") << "ftp://example.com/file" << false;
    QTest::newRow("http without host") << "http:///path" << false;
    QTest::newRow("file outside the program folder") << "file:///etc/hostname" << false;
    QTest::newRow("empty") << "" << false;
}

void BrowserRulesTest::navigableUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, navigable);
    QTemporaryDir folder;
    QCOMPARE(isNavigableUrl(QUrl(url), folder.path() + QLatin1Char('/')), navigable);
}

void BrowserRulesTest::localPagesOnlyInsideTheProgramFolder()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("program/help")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("program-other")));
    const QString programFolder = root.path() + QStringLiteral("/program/");
    for (const QString& name : {QStringLiteral("program/help/page.htm"), QStringLiteral("program-other/page.htm")}) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto local = [&](const QString& path) { return QUrl::fromLocalFile(root.path() + path); };

    QVERIFY(isNavigableUrl(local(QStringLiteral("/program/help/page.htm")), programFolder));
    QVERIFY(!isNavigableUrl(local(QStringLiteral("/program-other/page.htm")), programFolder));
    QVERIFY(!isNavigableUrl(local(QStringLiteral("/program/../program-other/page.htm")), programFolder));
    QVERIFY(!isNavigableUrl(local(QStringLiteral("/program/missing.htm")), programFolder));
}

void BrowserRulesTest::addressFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("address");
    QTest::newRow("full address, blanks around")
        << "  https://fund.eastmoney.com/fund.html  " << QUrl("https://fund.eastmoney.com/fund.html");
    QTest::newRow("host only") << "www.example.cn/a.html" << QUrl("http://www.example.cn/a.html");
    QTest::newRow("empty") << "   " << QUrl();
}

void BrowserRulesTest::addressFromText()
{
    QFETCH(QString, text);
    QFETCH(QUrl, address);
    QCOMPARE(::addressFromText(text), address);
}

QTEST_GUILESS_MAIN(BrowserRulesTest)
#include "BrowserRulesTest.moc"
