#include "SummaryWriter.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

const QString PreviousStamp = QStringLiteral("2026-01-01 10:00:00");

QList<FundSummaryRow> funds(int count, int firstNumber, int fengbi)
{
    QList<FundSummaryRow> rows;
    for (int i = 0; i < count; ++i) {
        FundSummaryRow row;
        row.code = QStringLiteral("%1").arg(firstNumber + i, 6, 10, QLatin1Char('0'));
        row.name = QStringLiteral("基金'%1").arg(i);
        row.fengbi = fengbi;
        rows.append(row);
    }
    return rows;
}

} // namespace

class SummaryWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void writesOrKeepsEverything_data()
    {
        QTest::addColumn<int>("openEnd");
        // -1: the closed-end part did not arrive.
        QTest::addColumn<int>("closedEnd");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<SummaryWriter::Result>("result");
        QTest::addColumn<QStringList>("codesKept");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("both parts replace every row")
            << 300 << 20 << false << SummaryWriter::Result::Written << QStringList() << 320;
        QTest::newRow("a missing closed-end part keeps its previous rows")
            << 300 << -1 << false << SummaryWriter::Result::Written << QStringList{"500777"} << 301;
        QTest::newRow("stopped half-way keeps the previous summary")
            << 300 << 20 << true << SummaryWriter::Result::Stopped << QStringList{"000777", "500777"} << 2;
        QTest::newRow("no open-end part writes nothing")
            << -1 << 20 << false << SummaryWriter::Result::Failed << QStringList{"000777", "500777"} << 2;
    }
    void writesOrKeepsEverything()
    {
        QFETCH(int, openEnd);
        QFETCH(int, closedEnd);
        QFETCH(bool, stop);
        QFETCH(SummaryWriter::Result, result);
        QFETCH(QStringList, codesKept);
        QFETCH(int, rowsAfter);
        TestDatabase fixture;
        QVERIFY(fixture.exec(QStringLiteral("delete from newguizongb")));
        QVERIFY(fixture.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('000777','旧开放',2)")));
        QVERIFY(fixture.exec(QStringLiteral("insert into newguizongb(code,name,fengbi) values('500777','旧封闭',1)")));
        QVERIFY(fixture.exec(QStringLiteral("update banben set jijinshuju=?"), {PreviousStamp}));
        SummaryRows rows;
        if (openEnd >= 0)
            rows.openEnd = funds(openEnd, 1, 2);
        if (closedEnd >= 0)
            rows.closedEnd = funds(closedEnd, 500001, 1);
        Database db = fixture.open();
        int asked = 0;
        SummaryWriter writer(db, [&asked, stop](int done, int total) {
            ++asked;
            return !(stop && done * 2 >= total);
        });
        const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6, 7));

        QCOMPARE(writer.write(rows, stamp), result);

        QCOMPARE(fixture.query(QStringLiteral("select count(*) from newguizongb")).value(0, 0).toInt(), rowsAfter);
        for (const QString& code : codesKept) {
            QCOMPARE(fixture.query(QStringLiteral("select count(*) from newguizongb where code=?"), {code})
                         .value(0, 0)
                         .toInt(),
                     1);
        }
        const bool written = result == SummaryWriter::Result::Written;
        QCOMPARE(fixture.query(QStringLiteral("select jijinshuju from banben")).value(0, 0).toString(),
                 written ? QStringLiteral("2026-03-04 05:06:07") : PreviousStamp);
        QCOMPARE(writer.errorString().isEmpty(), result != SummaryWriter::Result::Failed);
        if (openEnd > 0)
            QVERIFY(asked > 0);
        // Nothing is left open: another connection can write at once.
        QVERIFY(fixture.exec(QStringLiteral("insert into guanzhub(code) values('000001')")));
    }
};

QTEST_GUILESS_MAIN(SummaryWriterTest)
#include "SummaryWriterTest.moc"
