#include "DailyQuotesWindow.h"
#include "BrowserView.h"
#include "Look.h"
#include "PageServer.h"
#include "WebFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class DailyQuotesWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsAndPage();
    void findPresses_data();
    void findPresses();
    void suggestionListHeights_data();
    void suggestionListHeights();
    void blankFindTextResetsButLeavesTheList();
    void pickingASuggestion();
    void draggingASelectionFillsTheFindBox();
    void backgroundClickHidesTheList();
    void addingTheFundInTheCodeBox_data();
    void addingTheFundInTheCodeBox();
    void loadFailureShowsTheReason();
    void addressThatIsNoWebPageShowsTheReason();

private:
    void openWindow(const QString& path);
    void watchFunds(int count);
    QString selectedElementId();
    template <typename Widget>
    Widget* control(const QString& name) const
    {
        return m_window->findChild<Widget*>(name);
    }
    QLineEdit* findBox() const { return control<QLineEdit>(QStringLiteral("Text1")); }
    QListWidget* suggestions() const { return control<QListWidget>(QStringLiteral("List1")); }

    PageServer m_server;
    std::unique_ptr<WebFixture> m_fixture;
    std::unique_ptr<DailyQuotesWindow> m_window;
};

void DailyQuotesWindowTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.setPage(QStringLiteral("/quotes.html"),
                     "<html><head><meta charset=\"utf-8\"><title>Quotes</title></head><body style=\"margin:0\">"
                     "<p id=\"f\">华夏成长</p><p id=\"t\">招商白酒</p>"
                     "<div style=\"width:3000px;height:3000px\">table</div></body></html>");
}

void DailyQuotesWindowTest::init()
{
    m_fixture = std::make_unique<WebFixture>();
    QVERIFY(m_fixture->database.isValid());
}

void DailyQuotesWindowTest::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

void DailyQuotesWindowTest::openWindow(const QString& path)
{
    // The address is used trimmed.
    QVERIFY(m_fixture->database.exec(QStringLiteral("UPDATE banben SET rihqurl = ?, hqgundong = 120"),
                                     {QStringLiteral("  ") + m_server.url(path).toString() + QStringLiteral(" ")}));
    m_window = std::make_unique<DailyQuotesWindow>(m_fixture->context);
    m_window->resize(900, 600);
    QSignalSpy started(m_window.get(), &DailyQuotesWindow::browserStarted);
    m_window->show();
    QVERIFY(started.wait(10000));
    QSignalSpy completed(m_window->browser(), &BrowserView::documentCompleted);
    QVERIFY(completed.wait(10000));
}

void DailyQuotesWindowTest::watchFunds(int count)
{
    QVERIFY(m_fixture->database.exec(QStringLiteral("DELETE FROM guanzhub")));
    for (int fund = 0; fund < count; ++fund) {
        QVERIFY(m_fixture->database.exec(
            QStringLiteral(
                "INSERT INTO guanzhub (code, name, riqi, guanzhuchd) VALUES (?, ?, '2024-01-02 10:00:00', '1')"),
            {QStringLiteral("%1").arg(fund + 1, 6, 10, QLatin1Char('0')),
             fund == 0 ? QStringLiteral("华夏成长") : QStringLiteral("基金%1").arg(fund + 1)}));
    }
}

QString DailyQuotesWindowTest::selectedElementId()
{
    return runScript(m_window->browser()->page(),
                     QStringLiteral("(function () { var s = window.getSelection();"
                                    " if (!s.rangeCount || s.isCollapsed) return '';"
                                    " return s.anchorNode.parentElement.id + ':' + s.toString(); })()"))
        .toString();
}

void DailyQuotesWindowTest::controlsAndPage()
{
    openWindow(QStringLiteral("/quotes.html"));
    QCOMPARE(m_window->objectName(), QStringLiteral("Form14"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("基金当日行情"));
    QCOMPARE(control<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("要查找的内容"));
    QCOMPARE(findBox()->text(), QStringLiteral("可以把网页中的文字拖进来"));
    QCOMPARE(control<QPushButton>(QStringLiteral("Command1"))->text(), QStringLiteral("查 找"));
    QCOMPARE(control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("基金代码:"));
    QCOMPARE(control<QLineEdit>(QStringLiteral("Text2"))->text(), QString());
    QCOMPARE(control<QPushButton>(QStringLiteral("Command2"))->text(), QStringLiteral("加入自选"));
    QCOMPARE(control<QPushButton>(QStringLiteral("Command3"))->text(), QStringLiteral("加入已购"));
    QVERIFY(!suggestions()->isVisible());
    QCOMPARE(control<BrowserView>(QStringLiteral("WebBrowser1")), m_window->browser());
    QCOMPARE(m_window->browser()->url(), m_server.url(QStringLiteral("/quotes.html")));

    const QVariantList position =
        runScript(m_window->browser()->page(), QStringLiteral("[window.scrollX, window.scrollY,"
                                                              " document.documentElement.scrollWidth -"
                                                              " document.documentElement.clientWidth]"))
            .toList();
    QCOMPARE(position.size(), 3);
    QVERIFY(position.at(2).toInt() > 0);
    QCOMPARE(position.at(0).toInt(), position.at(2).toInt());
    QCOMPARE(position.at(1).toInt(), 120);
}

void DailyQuotesWindowTest::findPresses_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("selections");
    QTest::addColumn<QList<bool>>("found");
    // After the last match the search starts at the top, skipping as many characters as the find box
    // holds: a match among them is passed over.
    QTest::newRow("first match at the very top")
        << QByteArray("<p id=\"a\">alpha</p><p id=\"b\">ALPHA</p>")
        << QStringList{"a:alpha", "b:ALPHA", "b:ALPHA", "b:ALPHA"} << QList<bool>{true, true, false, true};
    QTest::newRow("first match further down")
        << QByteArray("<p id=\"x\">some words</p><p id=\"a\">alpha</p><p id=\"b\">alpha</p>")
        << QStringList{"a:alpha", "b:alpha", "b:alpha", "a:alpha"} << QList<bool>{true, true, false, true};
    // Only what the page shows is searched: hidden menus, tabs and texts are passed over, and the white
    // space between the tags does not count among the characters skipped at the top.
    QTest::newRow("hidden texts and white space")
        << QByteArray("\n    <ul id=\"menu\" style=\"display:none\"><li id=\"m\">alpha</li></ul>\n    "
                      "<div style=\"display:none\"><p id=\"tab\">alpha tab</p></div>\n    "
                      "<p id=\"h\" style=\"visibility:hidden\">alpha</p>\n    "
                      "<p id=\"a\">alpha</p>\n    "
                      "<template><p>alpha</p></template>\n    <p id=\"b\">ALPHA</p>\n")
        << QStringList{"a:alpha", "b:ALPHA", "b:ALPHA", "b:ALPHA"} << QList<bool>{true, true, false, true};
}

void DailyQuotesWindowTest::findPresses()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, selections);
    QFETCH(QList<bool>, found);
    const QString path = QStringLiteral("/find-%1.html").arg(QTest::currentDataTag()).replace(' ', '-');
    m_server.setPage(path, "<html><head><title>Find</title></head><body>" + page + "</body></html>");
    openWindow(path);
    findBox()->setText(QStringLiteral("alpha"));
    QSignalSpy finished(m_window.get(), &DailyQuotesWindow::findFinished);

    for (int press = 0; press < selections.size(); ++press) {
        QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.takeFirst().first().toBool(), found.at(press));
        QCOMPARE(selectedElementId(), selections.at(press));
        QCOMPARE(m_window->findCount(), press + 1);
    }
}

void DailyQuotesWindowTest::suggestionListHeights_data()
{
    QTest::addColumn<int>("funds");
    QTest::addColumn<int>("heightTwips");
    QTest::newRow("no watched funds") << 0 << 0;
    QTest::newRow("three") << 3 << 780;
    QTest::newRow("sixteen") << 16 << 2730;
    QTest::newRow("seventeen") << 17 << 2900;
}

void DailyQuotesWindowTest::suggestionListHeights()
{
    QFETCH(int, funds);
    QFETCH(int, heightTwips);
    watchFunds(funds);
    openWindow(QStringLiteral("/quotes.html"));

    findBox()->setText(QStringLiteral("x"));

    if (funds == 0) {
        QVERIFY(!suggestions()->isVisible());
        return;
    }
    QVERIFY(suggestions()->isVisible());
    QCOMPARE(suggestions()->count(), funds);
    QCOMPARE(suggestions()->item(0)->text(), QStringLiteral("000001 华夏成长"));
    QCOMPARE(suggestions()->height(), twipsToPixels(heightTwips));
    QCOMPARE(suggestions()->width(), twipsToPixels(2655));
    const QPoint findBoxBottomLeft = findBox()->mapTo(m_window.get(), QPoint(0, findBox()->height()));
    QCOMPARE(suggestions()->pos(), findBoxBottomLeft);
}

void DailyQuotesWindowTest::blankFindTextResetsButLeavesTheList()
{
    watchFunds(3);
    openWindow(QStringLiteral("/quotes.html"));
    findBox()->setText(QStringLiteral("华夏"));
    QVERIFY(suggestions()->isVisible());
    suggestions()->hide();
    QSignalSpy finished(m_window.get(), &DailyQuotesWindow::findFinished);
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(finished.wait(5000));
    QCOMPARE(m_window->findCount(), 1);
    findBox()->setText(QStringLiteral("华夏成长"));
    QVERIFY(suggestions()->isVisible());

    findBox()->setText(QStringLiteral("   "));

    QCOMPARE(m_window->findCount(), 0);
    QVERIFY(suggestions()->isVisible());
}

void DailyQuotesWindowTest::pickingASuggestion()
{
    watchFunds(3);
    openWindow(QStringLiteral("/quotes.html"));
    findBox()->setText(QStringLiteral("华"));
    QVERIFY(suggestions()->isVisible());
    QSignalSpy finished(m_window.get(), &DailyQuotesWindow::findFinished);

    const QRect first = suggestions()->visualItemRect(suggestions()->item(0));
    QTest::mouseClick(suggestions()->viewport(), Qt::LeftButton, {}, first.center());

    QCOMPARE(control<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("000001"));
    QCOMPARE(findBox()->text(), QStringLiteral("华夏成长"));
    QVERIFY(!suggestions()->isVisible());
    QCOMPARE(suggestions()->count(), 0);
    QVERIFY(finished.wait(5000));
    QVERIFY(finished.first().first().toBool());
    QCOMPARE(selectedElementId(), QStringLiteral("f:华夏成长"));
}

void DailyQuotesWindowTest::draggingASelectionFillsTheFindBox()
{
    watchFunds(3);
    openWindow(QStringLiteral("/quotes.html"));

    const QVariant dragGoesOn =
        runScript(m_window->browser()->page(),
                  QStringLiteral("(function () { var r = document.createRange();"
                                 " r.selectNodeContents(document.getElementById('t'));"
                                 " window.getSelection().removeAllRanges(); window.getSelection().addRange(r);"
                                 " return document.getElementById('t').dispatchEvent("
                                 "  new DragEvent('dragstart', { bubbles: true, cancelable: true })); })()"));

    QCOMPARE(dragGoesOn, QVariant(false));
    QTRY_COMPARE(findBox()->text(), QStringLiteral("招商白酒"));
    QVERIFY(suggestions()->isVisible());
    QCOMPARE(m_window->findCount(), 0);
}

void DailyQuotesWindowTest::backgroundClickHidesTheList()
{
    watchFunds(3);
    openWindow(QStringLiteral("/quotes.html"));
    findBox()->setText(QStringLiteral("x"));
    QVERIFY(suggestions()->isVisible());

    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(m_window->width() - 2, 2));

    QVERIFY(!suggestions()->isVisible());
}

void DailyQuotesWindowTest::loadFailureShowsTheReason()
{
    QVERIFY(QFile::remove(m_fixture->database.path()));
    m_window = std::make_unique<DailyQuotesWindow>(m_fixture->context);
    QSignalSpy started(m_window.get(), &DailyQuotesWindow::browserStarted);
    m_window->show();
    QVERIFY(started.wait(10000));

    QTRY_VERIFY(runScript(m_window->browser()->page(), QStringLiteral("document.body ? document.body.innerText : ''"))
                    .toString()
                    .contains(QStringLiteral("jijindata.rdlc")));
    QVERIFY(m_fixture->prompt.shown.isEmpty());
    QVERIFY(m_fixture->desktop.started.isEmpty());
}

void DailyQuotesWindowTest::addressThatIsNoWebPageShowsTheReason()
{
    QVERIFY(m_fixture->database.exec(QStringLiteral("UPDATE banben SET rihqurl = 'file:///etc/hostname'")));
    m_window = std::make_unique<DailyQuotesWindow>(m_fixture->context);
    QSignalSpy started(m_window.get(), &DailyQuotesWindow::browserStarted);
    m_window->show();
    QVERIFY(started.wait(10000));

    QTRY_COMPARE(runScript(m_window->browser()->page(), QStringLiteral("document.body ? document.body.innerText : ''"))
                     .toString(),
                 QStringLiteral("不是网页地址：file:///etc/hostname"));
}

void DailyQuotesWindowTest::addingTheFundInTheCodeBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("table");
    QTest::newRow("加入自选") << "Command2"
                              << "guanzhub";
    QTest::newRow("加入已购") << "Command3"
                              << "goumaib";
}

void DailyQuotesWindowTest::addingTheFundInTheCodeBox()
{
    QFETCH(QString, button);
    QFETCH(QString, table);
    QVERIFY(
        m_fixture->database.exec(QStringLiteral("INSERT INTO newguizongb (code, name) VALUES ('161725', '招商白酒')")));
    watchFunds(1);
    openWindow(QStringLiteral("/quotes.html"));
    control<QLineEdit>(QStringLiteral("Text2"))->setText(QStringLiteral(" 161725 "));
    findBox()->setText(QStringLiteral("x"));
    QVERIFY(suggestions()->isVisible());

    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);

    QVERIFY(!suggestions()->isVisible());
    const QueryResult added =
        m_fixture->database.query(QStringLiteral("SELECT code, name FROM %1 WHERE code <> '000001'").arg(table));
    QCOMPARE(added.rowCount(), 1);
    QCOMPARE(added.value(0, 0).toString(), QStringLiteral("161725"));
    QCOMPARE(added.value(0, 1).toString(), QStringLiteral("招商白酒"));
    QCOMPARE(m_fixture->prompt.shown.size(), 1);
}

QTEST_MAIN(DailyQuotesWindowTest)
#include "DailyQuotesWindowTest.moc"
