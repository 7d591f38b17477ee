/*
 * Checks ResultModel, which takes a QueryResult through fill and shows it as a grid. Grid row 0
 * holds no stored value, and result column c appears at grid column c + 1. Each test fills the
 * model, sorts it by a grid column and then reads back the shown text or the stored value of
 * cells, so it checks that display and stored data stay paired per row.
 */
#include "ResultModel.h"

#include <QTest>

namespace {

// The 类别 values 2, 1, 3 give a sort order unlike the fill order, the values 1.004 and 1.001 both
// show as 1.00 at two decimals, and 000002 has no date.
QueryResult fundValues()
{
    QueryResult result;
    result.columns = {QStringLiteral("基金代码"), QStringLiteral("单位净值"), QStringLiteral("类别"),
                      QStringLiteral("净值日期")};
    result.rows = {{QStringLiteral("000001"), 1.004, qlonglong(2), QStringLiteral("2015-01-09")},
                   {QStringLiteral("000002"), 0.5, qlonglong(1), QVariant()},
                   {QStringLiteral("000003"), 1.001, qlonglong(3), QStringLiteral("2015-01-08")}};
    return result;
}

// Reads the code column, grid column 1, from grid row 1 to the last, skipping row 0, to give the
// order the rows are shown in.
QStringList codesShown(const ResultModel& model)
{
    QStringList codes;
    for (int gridRow = 1; gridRow < model.gridRowCount(); ++gridRow)
        codes.append(model.text(gridRow, 1));
    return codes;
}

} // namespace

class ResultModelTest : public QObject
{
    Q_OBJECT

private slots:
    // The stored value travels with its row through a sort; a text set since the fill replaces it.
    void storedValueIsTheFilledValueOfTheShownRow()
    {
        ResultModel model;
        model.fill(fundValues(), 1);
        // Grid column 3 is 类别, so descending puts 000003 (3), 000001 (2) and 000002 (1) on grid
        // rows 1 to 3.
        model.sortRows(3, Qt::DescendingOrder);
        QCOMPARE(codesShown(model), (QStringList{"000003", "000001", "000002"}));

        QCOMPARE(model.storedValue(1, 0), QVariant(qlonglong(3)));
        QCOMPARE(model.storedValue(1, 1), QVariant(QStringLiteral("000003")));
        // The shown text is cut to two decimals while the stored value keeps the full 1.004.
        QCOMPARE(model.text(2, 2), QStringLiteral("1.00"));
        QCOMPARE(model.storedValue(2, 2), QVariant(1.004));
        QCOMPARE(model.storedValue(2, 3), QVariant(qlonglong(2)));
        QCOMPARE(model.storedValue(2, 4), QVariant(QStringLiteral("2015-01-09")));
        // 000002's null date reads back as a null QString rather than as an invalid QVariant.
        QCOMPARE(model.storedValue(3, 4), QVariant(QString()));

        // After setText the stored value is the new text as a string, not a parsed number.
        model.setText(2, 2, QStringLiteral("1.5"));
        QCOMPARE(model.storedValue(2, 2), QVariant(QStringLiteral("1.5")));
        // Row 0 and row 4, one past the three data rows, hold no stored value.
        QCOMPARE(model.storedValue(0, 2), QVariant());
        QCOMPARE(model.storedValue(4, 2), QVariant());
    }

    // REAL values sort by the value shown: 1.004 and 1.001 both show "1.00" and keep their order.
    void realValuesSortAsShown_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << QStringList{"000002", "000001", "000003"};
        // Shown as 0.50, 1.00, 1.00: the tied 000001 and 000003 keep their filled order in both
        // directions rather than reversing.
        QTest::newRow("descending") << int(Qt::DescendingOrder) << QStringList{"000001", "000003", "000002"};
    }
    void realValuesSortAsShown()
    {
        QFETCH(int, order);
        QFETCH(QStringList, codes);
        ResultModel model;
        model.fill(fundValues(), 1);
        model.sortRows(2, Qt::SortOrder(order));
        QCOMPARE(codesShown(model), codes);
    }
};

QTEST_GUILESS_MAIN(ResultModelTest)
#include "ResultModelTest.moc"
