#include "OtherMethodsWindow.h"
#include "BrowserView.h"
#include "PageServer.h"
#include "WebFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

class OtherMethodsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsTheMethodsAndShowsTheFirst();
    void showsTheChosenMethod();
    void showsATypedAddressAsTyped();
    void saysSoWhenThereAreNoMethods();
    void refusedAddressSaysWhy();

private:
    void openWindow();
    QComboBox* methods() const { return m_window->findChild<QComboBox*>(QStringLiteral("Combo1")); }
    void clickShow() const
    {
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    }

    PageServer m_server;
    std::unique_ptr<WebFixture> m_fixture;
    std::unique_ptr<OtherMethodsWindow> m_window;
};

void OtherMethodsWindowTest::initTestCase()
{
    QVERIFY(m_server.start());
    for (const QString& name :
         {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("typed")})
        m_server.setPage(
            QStringLiteral("/%1.html").arg(name),
            QStringLiteral("<html><head><title>%1</title></head><body>%1</body></html>").arg(name).toUtf8());
}

void OtherMethodsWindowTest::init()
{
    m_fixture = std::make_unique<WebFixture>();
    QVERIFY(m_fixture->database.isValid());
    QVERIFY(m_fixture->database.exec(QStringLiteral("DELETE FROM shaijijinurl")));
    const QStringList names{QStringLiteral("晨星评级"), QStringLiteral("基金导购"), QStringLiteral("基金排行")};
    for (int row = 0; row < names.size(); ++row) {
        QVERIFY(m_fixture->database.exec(
            QStringLiteral("INSERT INTO shaijijinurl (rowid, name, shaijijinurl) VALUES (?, ?, ?)"),
            {row + 1, names.at(row), m_server.url(QStringLiteral("/m%1.html").arg(row + 1)).toString()}));
    }
}

void OtherMethodsWindowTest::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

void OtherMethodsWindowTest::openWindow()
{
    m_window = std::make_unique<OtherMethodsWindow>(m_fixture->context);
    m_window->resize(800, 600);
    m_window->show();
}

void OtherMethodsWindowTest::listsTheMethodsAndShowsTheFirst()
{
    openWindow();
    QCOMPARE(m_window->objectName(), QStringLiteral("Form17"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("其他筛选法"));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("请选择其他筛选法"));
    QCOMPARE(m_window->findChild<BrowserView*>(QStringLiteral("WebBrowser1")), m_window->browser());

    QStringList entries;
    for (int index = 0; index < methods()->count(); ++index)
        entries.append(methods()->itemText(index));
    QCOMPARE(entries, (QStringList{"1   晨星评级", "2   基金导购", "3   基金排行"}));
    QCOMPARE(methods()->currentText(), QStringLiteral("1   晨星评级"));
    QTRY_COMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/m1.html")));
}

void OtherMethodsWindowTest::showsTheChosenMethod()
{
    openWindow();
    methods()->setCurrentIndex(1);
    clickShow();
    QTRY_COMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/m2.html")));
    QTRY_COMPARE(m_window->browser()->title(), QStringLiteral("m2"));
}

void OtherMethodsWindowTest::showsATypedAddressAsTyped()
{
    openWindow();
    const QString typed = m_server.url(QStringLiteral("/typed.html")).toString();
    methods()->setEditText(typed);
    clickShow();
    QTRY_COMPARE(m_window->browser()->url(), QUrl(typed));
    QTRY_COMPARE(m_window->browser()->title(), QStringLiteral("typed"));
    QVERIFY(m_fixture->prompt.shown.isEmpty());
}

void OtherMethodsWindowTest::saysSoWhenThereAreNoMethods()
{
    QVERIFY(m_fixture->database.exec(QStringLiteral("DELETE FROM shaijijinurl")));
    openWindow();
    QCOMPARE(methods()->count(), 0);
    QTRY_COMPARE(runScript(m_window->browser()->page(), QStringLiteral("document.body ? document.body.innerText : ''"))
                     .toString(),
                 QStringLiteral("未下载其他筛选法。"));
}

void OtherMethodsWindowTest::refusedAddressSaysWhy()
{
    openWindow();
    QTRY_COMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/m1.html")));
    methods()->setEditText(QStringLiteral("mailto:someone@example.cn"));
    clickShow();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("不是网页地址：mailto:someone@example.cn")});
    QCOMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/m1.html")));
}

QTEST_MAIN(OtherMethodsWindowTest)
#include "OtherMethodsWindowTest.moc"
