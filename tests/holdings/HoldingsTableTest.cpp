#include "HoldingsTable.h"

#include "TableText.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QDate Today(2024, 3, 7);

NetValuePoint day(int year, int month, int dayOfMonth, double unitValue, double payout = 0, double split = 0)
{
    return {QDate(year, month, dayOfMonth), unitValue, std::nullopt, payout, split};
}

// One lot of every kind the tables show, valued on 7 March 2024:
// - 000001 甲, ranked 2/10 and 3/10: 1000 bought on 1 March 2023 at 1.00 (redemption fee 0.5 %), a monthly
//   plan of 100 on the 4th through September 2023 (bought at 1.10), a cash payout of 0.10 a share on
//   5 December, 400 shares sold on 6 March 2024 at 1.05 after a fee of 0.5 %, 1.20 on 7 March: two valued
//   lots, so a 小计;
// - 000002 乙, not in the summary: 500 bought on 1 March 2023 at 1.00, split in two on 1 June, all sold on
//   6 March 2024 at 0.55;
// - 000003 丙: a weekly plan of 200 on Fridays without a history;
// - 000004 丁, no category, payouts reinvested: 200 bought at 2.00 on 6 March 2023, 0.20 a share reinvested
//   at 2.00 on 5 December, 2.10 on 7 March 2024;
// - 000005 戊, no history, a three-month figure missing: 300 bought on 6 March 2023 at the recorded 1.50,
//   1.60 in the summary of 7 March 2024;
// - a sale of 000009, never bought.
LedgerRecords everyKindOfRow()
{
    LedgerRecords records;
    records.dataDate = QDate(2024, 3, 7);
    records.purchases = {
        {6, QDate(2023, 3, 6), QStringLiteral("000005"), QStringLiteral("戊"), 300, 0, 0, 1.5},
        {5, QDate(2023, 3, 6), QStringLiteral("000004"), QStringLiteral("丁"), 200, 0, 0, std::nullopt},
        {2, QDate(2023, 3, 1), QStringLiteral("000002"), QStringLiteral("乙"), 500, 0, 0, std::nullopt},
        {1, QDate(2023, 3, 1), QStringLiteral("000001"), QStringLiteral("甲"), 1000, 0, 0.5, std::nullopt},
    };
    records.histories.insert(QStringLiteral("000001"),
                             {day(2023, 3, 1, 1.00), day(2023, 9, 4, 1.10), day(2023, 12, 5, 1.00, 0.10),
                              day(2024, 3, 6, 1.05), day(2024, 3, 7, 1.20)});
    records.histories.insert(QStringLiteral("000002"),
                             {day(2023, 3, 1, 1.00), day(2023, 6, 1, 0.50, 0, 2), day(2024, 3, 6, 0.55)});
    records.histories.insert(QStringLiteral("000004"),
                             {day(2023, 3, 6, 2.00), day(2023, 12, 5, 2.00, 0.20), day(2024, 3, 7, 2.10)});
    records.summary.insert(QStringLiteral("000001"), {1.20, CategoryRank{2, 10}, CategoryRank{3, 10}, true});
    records.summary.insert(QStringLiteral("000004"), {2.10, std::nullopt, std::nullopt, false});
    records.summary.insert(QStringLiteral("000005"), {1.60, CategoryRank{4, 10}, std::nullopt, true});
    records.sales = {{3, QStringLiteral("000001"), QDate(2024, 3, 6), 400.0, 0.5},
                     {4, QStringLiteral("000002"), QDate(2024, 3, 6), std::nullopt, 0},
                     {9, QStringLiteral("000009"), QDate(2024, 3, 6), 10.0, 0}};
    records.plans = {{7, QStringLiteral("000001"), QStringLiteral("甲"), 100, PlanFrequency::Monthly, 4,
                      QDate(2023, 9, 4), QDate(2023, 9, 30)},
                     {8, QStringLiteral("000003"), QStringLiteral("丙"), 200, PlanFrequency::Weekly, 5,
                      QDate(2024, 3, 1), QDate(), 0.15, 0.5}};
    records.reinvested = {QStringLiteral("000004")};
    return records;
}

// A stored value as the golden file holds it: a REAL with six decimals, so that a change in the last
// shown decimal is caught, and a null apart from an empty text.
QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 6);
    return value.toString();
}

QString tableText(const QString& title, const QueryResult& table)
{
    QString text = QStringLiteral("== %1\n").arg(title) + table.columns.join(QStringLiteral(" | ")) + u'\n';
    for (const QVariantList& row : table.rows) {
        QStringList cells;
        for (const QVariant& value : row)
            cells.append(cellText(value));
        text += cells.join(QStringLiteral(" | ")) + u'\n';
    }
    return text;
}

QString rowsText(const QString& title, const QList<QStringList>& rows)
{
    QString text = QStringLiteral("== %1\n").arg(title);
    for (const QStringList& row : rows)
        text += row.join(QStringLiteral(" | ")) + u'\n';
    return text;
}

} // namespace

class HoldingsTableTest : public QObject
{
    Q_OBJECT

private slots:
    // Every column of every kind of row, compared with the checked-in text: a column moved, a cell filled
    // in the wrong column, a hidden column shown in the export all change it. When it differs the whole
    // output is written to the temporary folder to compare by eye.
    void tablesMatchTheCheckedInText()
    {
        const LedgerRecords records = everyKindOfRow();
        const HoldingsView view = valueHoldings(records, Today);
        const QString actual = tableText(QStringLiteral("holdingsTable"), holdingsTable(view)) +
                               tableText(QStringLiteral("ledgerEventsTable"), ledgerEventsTable(view)) +
                               tableText(QStringLiteral("plansTable"), plansTable(records.plans, view)) +
                               rowsText(QStringLiteral("holdingsShownRows"), holdingsShownRows(view)) +
                               rowsText(QStringLiteral("ledgerEventsShownRows"), ledgerEventsShownRows(view));
        const QString goldenPath = QFINDTESTDATA("HoldingsTables.golden.txt");
        QFile golden(goldenPath);
        const QString expected = golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
        if (actual != expected) {
            QFile written(QDir::temp().filePath(QStringLiteral("HoldingsTables.actual.txt")));
            if (written.open(QIODevice::WriteOnly | QIODevice::Truncate))
                written.write(actual.toUtf8());
            qWarning("the tables as they are now: %s", qPrintable(written.fileName()));
        }
        QVERIFY2(!expected.isEmpty(), "HoldingsTables.golden.txt is missing beside the test");
        const QStringList actualLines = actual.split(u'\n');
        const QStringList expectedLines = expected.split(u'\n');
        for (qsizetype line = 0; line < std::min(actualLines.size(), expectedLines.size()); ++line)
            QCOMPARE(actualLines.at(line), expectedLines.at(line));
        QCOMPARE(actualLines.size(), expectedLines.size());
    }
};

QTEST_GUILESS_MAIN(HoldingsTableTest)
#include "HoldingsTableTest.moc"
