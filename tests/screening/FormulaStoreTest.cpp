/*
 * Exercises `FormulaStore` on a fresh `TestDatabase` that holds only the shipped default formula
 * 默认股票型, which is also the remembered name. The remembered name is kept in the `jiyi` column of
 * the default row. `remembered()` reads it raw, while the store's `rememberedName()` hands it out
 * trimmed. The tests cover: names that round-trip untouched, overwriting in place, refused names,
 * deletion resetting the remembered name, remembering a name that has no formula, failure once the
 * connection is closed, and which formula a window should start on.
 */
#include "FormulaStore.h"
#include "Database.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

// Each field gets a different value, with a fraction and a negative, so a swapped or dropped field
// fails the comparison.
const FormulaWeights SomeWeights{1.5, 2, 3, 4, 5, 6, 7, 8, -9};

// This reads the stored text directly, with no trimming.
QString remembered(const TestDatabase& database)
{
    return database.query(QStringLiteral("select jiyi from quanzhongcan where code='默认股票型'"))
        .value(0, 0)
        .toString();
}

// The name is bound as a parameter, so names with quotes can be looked up.
qint64 rowidOf(const TestDatabase& database, const QString& name)
{
    return database.query(QStringLiteral("select rowid from quanzhongcan where code=?"), {name})
        .value(0, 0)
        .toLongLong();
}

} // namespace

class FormulaStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void saveAndFindAnyName_data();
    void saveAndFindAnyName();
    void overwriteKeepsPlace();
    void refusedNames_data();
    void refusedNames();
    void blanksAroundNameAreKept();
    void deleteRemembersDefault_data();
    void deleteRemembersDefault();
    void defaultCannotBeDeleted();
    void remembersNameWithoutFormula();
    void startsWithTheRememberedFormulaElseTheDefault_data();
    void startsWithTheRememberedFormulaElseTheDefault();
};

void FormulaStoreTest::saveAndFindAnyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("稳健型");
    QTest::newRow("single quote") << QStringLiteral("it's mine");
    QTest::newRow("sql text") << QStringLiteral("x' or '1'='1");
}

// Names with quotes or SQL-looking text must come back exactly. Saving also makes the name the
// remembered one.
void FormulaStoreTest::saveAndFindAnyName()
{
    QFETCH(QString, name);
    TestDatabase database;
    Database db = database.open();
    FormulaStore store(db);

    QCOMPARE(store.save(name, SomeWeights), FormulaStore::Status::Done);
    QCOMPARE(store.names(), QStringList({QStringLiteral("默认股票型"), name}));
    QCOMPARE(store.rememberedName(), name);
    FormulaWeights found;
    QCOMPARE(store.find(name, found), FormulaStore::Status::Done);
    QCOMPARE(found, SomeWeights);
    // Nothing else was touched.
    QCOMPARE(database.query(QStringLiteral("select count(*) from quanzhongcan")).value(0, 0).toInt(), 2);
}

// Overwriting A keeps its rowid and its place before B, replaces its weights and remembers it
// again.
void FormulaStoreTest::overwriteKeepsPlace()
{
    TestDatabase database;
    Database db = database.open();
    FormulaStore store(db);
    QCOMPARE(store.save(QStringLiteral("A"), SomeWeights), FormulaStore::Status::Done);
    QCOMPARE(store.save(QStringLiteral("B"), SomeWeights), FormulaStore::Status::Done);
    const qint64 rowidBefore = rowidOf(database, QStringLiteral("A"));

    const FormulaWeights changed{0, 1, 0, 0, 0, 0, 0, 0, 0};
    QCOMPARE(store.save(QStringLiteral("A"), changed), FormulaStore::Status::Done);
    QCOMPARE(store.names(), QStringList({QStringLiteral("默认股票型"), QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(rowidOf(database, QStringLiteral("A")), rowidBefore);
    QCOMPARE(store.rememberedName(), QStringLiteral("A"));
    FormulaWeights found;
    QCOMPARE(store.find(QStringLiteral("A"), found), FormulaStore::Status::Done);
    QCOMPARE(found, changed);
}

// Blank-only names count as empty. The default name is protected rather than overwritten.
void FormulaStoreTest::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FormulaStore::Status>("status");
    QTest::newRow("empty") << QString() << FormulaStore::Status::EmptyName;
    QTest::newRow("blanks only") << QStringLiteral("   ") << FormulaStore::Status::EmptyName;
    QTest::newRow("default") << QStringLiteral("默认股票型") << FormulaStore::Status::DefaultProtected;
}

// A refused save must leave the rows, the default's weights and the remembered name as they were.
void FormulaStoreTest::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(FormulaStore::Status, status);
    TestDatabase database;
    Database db = database.open();
    FormulaStore store(db);
    FormulaWeights shipped;
    QCOMPARE(store.find(QStringLiteral("默认股票型"), shipped), FormulaStore::Status::Done);

    QCOMPARE(store.save(name, SomeWeights), status);
    QCOMPARE(store.names(), QStringList({QStringLiteral("默认股票型")}));
    FormulaWeights after;
    QCOMPARE(store.find(QStringLiteral("默认股票型"), after), FormulaStore::Status::Done);
    QCOMPARE(after, shipped);
    QCOMPARE(remembered(database), QStringLiteral("默认股票型"));
}

void FormulaStoreTest::blanksAroundNameAreKept()
{
    TestDatabase database;
    Database db = database.open();
    FormulaStore store(db);
    // The stored name and the remembered text keep the surrounding blanks.
    QCOMPARE(store.save(QStringLiteral(" 进取 "), SomeWeights), FormulaStore::Status::Done);
    QCOMPARE(remembered(database), QStringLiteral(" 进取 "));
    // The remembered name is handed out trimmed, as the windows look names up.
    QCOMPARE(store.rememberedName(), QStringLiteral("进取"));
    FormulaWeights found;
    // Lookup is exact, so the trimmed form does not find the formula.
    QCOMPARE(store.find(QStringLiteral("进取"), found), FormulaStore::Status::NotFound);
    QCOMPARE(store.find(QStringLiteral(" 进取 "), found), FormulaStore::Status::Done);
}

// The third row removes a name that was never saved.
void FormulaStoreTest::deleteRemembersDefault_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("the remembered one") << QStringLiteral("B")
                                        << QStringList({QStringLiteral("默认股票型"), QStringLiteral("A")});
    QTest::newRow("another one") << QStringLiteral("A")
                                 << QStringList({QStringLiteral("默认股票型"), QStringLiteral("B")});
    QTest::newRow("a name without formula")
        << QStringLiteral("C") << QStringList({QStringLiteral("默认股票型"), QStringLiteral("A"), QStringLiteral("B")});
}

void FormulaStoreTest::deleteRemembersDefault()
{
    QFETCH(QString, deleted);
    QFETCH(QStringList, left);
    TestDatabase database;
    Database db = database.open();
    FormulaStore store(db);
    QCOMPARE(store.save(QStringLiteral("A"), SomeWeights), FormulaStore::Status::Done);
    QCOMPARE(store.save(QStringLiteral("B"), SomeWeights), FormulaStore::Status::Done);

    // Removing a name succeeds even when no such formula exists, and every removal resets the
    // remembered name to the default.
    QCOMPARE(store.remove(deleted), FormulaStore::Status::Done);
    QCOMPARE(store.names(), left);
    QCOMPARE(store.rememberedName(), QStringLiteral("默认股票型"));
}

void FormulaStoreTest::defaultCannotBeDeleted()
{
    TestDatabase database;
    Database db = database.open();
    FormulaStore store(db);
    QCOMPARE(store.save(QStringLiteral("A"), SomeWeights), FormulaStore::Status::Done);
    // The refusal also leaves the remembered name, A, unchanged.
    QCOMPARE(store.remove(QStringLiteral("默认股票型")), FormulaStore::Status::DefaultProtected);
    QCOMPARE(store.names(), QStringList({QStringLiteral("默认股票型"), QStringLiteral("A")}));
    QCOMPARE(store.rememberedName(), QStringLiteral("A"));
}

void FormulaStoreTest::remembersNameWithoutFormula()
{
    TestDatabase database;
    Database db = database.open();
    FormulaStore store(db);
    // A name can be remembered without a formula of that name existing.
    QVERIFY(store.remember(QStringLiteral("没有这个方案")));
    QCOMPARE(store.rememberedName(), QStringLiteral("没有这个方案"));
    FormulaWeights weights;
    QCOMPARE(store.find(QStringLiteral("没有这个方案"), weights), FormulaStore::Status::NotFound);

    // With the connection closed, lookups report Failed and leave a message in `errorString()`.
    db.close();
    QCOMPARE(store.find(QStringLiteral("默认股票型"), weights), FormulaStore::Status::Failed);
    QVERIFY(!store.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(FormulaStoreTest)
#include "FormulaStoreTest.moc"

void FormulaStoreTest::startsWithTheRememberedFormulaElseTheDefault_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("starting");
    QTest::newRow("remembered") << QStringLiteral("进取") << QStringLiteral("进取");
    QTest::newRow("none remembered") << QString() << QStringLiteral("默认股票型");
    QTest::newRow("blank remembered") << QStringLiteral("  ") << QStringLiteral("默认股票型");
}

// `startingName()` returns the remembered name even when no formula of that name exists, as 进取 was
// never saved. An empty or blank-only name falls back to the default. Once the connection is
// closed, it returns an empty optional.
void FormulaStoreTest::startsWithTheRememberedFormulaElseTheDefault()
{
    QFETCH(QString, remembered);
    QFETCH(QString, starting);
    TestDatabase database;
    // The remembered name is written through the fixture's own connection before the store's
    // connection is opened.
    QVERIFY(database.exec(QStringLiteral("update quanzhongcan set jiyi=? where code='默认股票型'"), {remembered}));
    Database db = database.open();
    FormulaStore store(db);
    QCOMPARE(store.startingName(), starting);
    db.close();
    QCOMPARE(store.startingName(), std::nullopt);
}
