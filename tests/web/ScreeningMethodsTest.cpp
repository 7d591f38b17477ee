#include "ScreeningMethods.h"

#include "TestDatabase.h"

#include <QTest>

class ScreeningMethodsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entries();
    void rowNumber_data();
    void rowNumber();
    void address_data();
    void address();
    void emptyTable();

private:
    std::unique_ptr<TestDatabase> m_database;
};

void ScreeningMethodsTest::init()
{
    m_database = std::make_unique<TestDatabase>();
    QVERIFY(m_database->isValid());
    QVERIFY(m_database->execScript(
        QStringLiteral("DELETE FROM shaijijinurl;"
                       "INSERT INTO shaijijinurl (rowid, name, shaijijinurl) VALUES (1, 'A', 'http://a.example/'),"
                       " (2, 'B''s method', 'http://b.example/'), (5, 'E', 'http://e.example/');")));
}

void ScreeningMethodsTest::entries()
{
    Database db = m_database->open();
    const auto methods = loadScreeningMethods(db);
    QVERIFY(methods);
    QStringList entries;
    for (const ScreeningMethod& method : *methods)
        entries.append(methodEntry(method));
    QCOMPARE(entries, (QStringList{"1   A", "2   B's method", "5   E"}));
    QCOMPARE(methods->at(2).url, QStringLiteral("http://e.example/"));
}

void ScreeningMethodsTest::rowNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("row");
    QTest::newRow("entry") << "2   A" << qint64(2);
    QTest::newRow("name with three blanks") << "12   a   b" << qint64(12);
    QTest::newRow("typed address") << "http://x.example/a" << qint64(0);
    QTest::newRow("number alone") << "3" << qint64(3);
    QTest::newRow("half goes to even") << "2.5   x" << qint64(2);
    QTest::newRow("half goes to even upwards") << "3.5   x" << qint64(4);
    QTest::newRow("blanks before the number") << "  7   x" << qint64(7);
    QTest::newRow("three blanks first") << "   7" << qint64(0);
    QTest::newRow("without three blanks only 100 characters count")
        << QString(99, QLatin1Char('0')) + "15" << qint64(1);
}

void ScreeningMethodsTest::rowNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, row);
    QCOMPARE(methodRowNumber(text), row);
}

void ScreeningMethodsTest::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("second entry") << "2   B's method"
                                  << "http://b.example/";
    QTest::newRow("entry edited after the number") << "5   something else"
                                                   << "http://e.example/";
    QTest::newRow("typed address") << "http://typed.example/page.html"
                                   << "http://typed.example/page.html";
    QTest::newRow("number of no row") << "4   D"
                                      << "4   D";
}

void ScreeningMethodsTest::address()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    Database db = m_database->open();
    const auto found = methodAddress(db, text);
    QVERIFY(found);
    QCOMPARE(*found, address);
}

void ScreeningMethodsTest::emptyTable()
{
    QVERIFY(m_database->exec(QStringLiteral("DELETE FROM shaijijinurl")));
    Database db = m_database->open();
    const auto methods = loadScreeningMethods(db);
    QVERIFY(methods);
    QVERIFY(methods->isEmpty());
}

QTEST_GUILESS_MAIN(ScreeningMethodsTest)
#include "ScreeningMethodsTest.moc"
