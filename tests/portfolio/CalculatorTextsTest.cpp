#include "CalculatorTexts.h"

#include <QTest>

namespace {

// Purchase records as the list reads them: stored values, numbers as doubles, empty columns null.
QueryResult records()
{
    QueryResult result;
    result.columns = QStringList{"ID",       "购买日期", "基金代码",       "基金名称",       "购买总金额",
                                 "申购费率", "赎回费率", "购买日累计净值", "赎回日累计净值", "收益额"};
    result.rows = {
        {qlonglong(7), "2009-11-05 00:00:00", "000001 ", "华夏成长", 10000.0, 1.5, 0.5, 1.2345, 1.3456, 899.96},
        {qlonglong(3), "2008-03-07 00:00:00", "110011", "易方达", 2000.0, 0.0, QVariant(), 2.0, QVariant(), QVariant()},
        {qlonglong(12), "not a date", "161725", "白酒", 0.1 + 0.2, 1e-7, 123456789012.345, 12.3457, 1.0, -5.25},
    };
    return result;
}

} // namespace

class CalculatorTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheStoredValuesOfThatRecord_data()
    {
        QTest::addColumn<qint64>("id");
        // amount, subscription fee, buy value, sell value, redemption fee, profit, code, name, year, month, day
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("four decimals stay")
            << qint64(7) << QStringList{"10000",  "1.5",      "1.2345", "1.3456", "0.5", "899.96",
                                        "000001", "华夏成长", "2009",   "11",     "5"};
        QTest::newRow("empty columns, plain date numbers")
            << qint64(3) << QStringList{"2000", "0", "2", "", "", "", "110011", "易方达", "2008", "3", "7"};
        QTest::newRow("fifteen digits, no exponent, date boxes kept")
            << qint64(12) << QStringList{"0.3",  "0.0000001", "12.3457", "1",    "123456789012.345", "-5.25", "161725",
                                         "白酒", "typed",     "typed",   "typed"};
    }
    void copiesTheStoredValuesOfThatRecord()
    {
        QFETCH(qint64, id);
        QFETCH(QStringList, texts);
        CalculatorTexts typed;
        typed.amount = typed.profit = typed.year = typed.month = typed.day = QStringLiteral("typed");
        const auto copied = copyPurchaseIntoCalculator(typed, records(), id);
        QVERIFY(copied);
        QCOMPARE((QStringList{copied->amount, copied->subscriptionFee, copied->buyValue, copied->sellValue,
                              copied->redemptionFee, copied->profit, copied->code, copied->name, copied->year,
                              copied->month, copied->day}),
                 texts);
        QCOMPARE(copied->amountAgain, copied->amount);
    }

    void changesNothingWithoutAMatch()
    {
        QVERIFY(!copyPurchaseIntoCalculator({}, records(), 1));
        QVERIFY(!copyPurchaseIntoCalculator({}, QueryResult(), 7));
    }
};

QTEST_GUILESS_MAIN(CalculatorTextsTest)
#include "CalculatorTextsTest.moc"
