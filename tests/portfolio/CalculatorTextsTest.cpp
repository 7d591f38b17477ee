#include "CalculatorTexts.h"

#include <QTest>

namespace
{

// Purchase grid rows as shown: serial, ID, date, code, name, amount, fees, values, profit.
const QList<QStringList> GridRows = {
    {"1", "7", "2009-11-05 00:00:00", "000001 ", "华夏成长", "1000.00", "1.50", "0.50", "1.00", "1.20", "176.09"},
    {"2", "3", "2008-03-07 00:00:00", "110011", "易方达", "2000.00", "1.20", "0.00", "2.00", "", ""},
    {"3", "12", "not a date", "161725", "白酒", "300.00", "", "", "", "", ""},
};

} // namespace

class CalculatorTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheRecordWithThatId()
    {
        CalculatorTexts typed;
        typed.amount = QStringLiteral("typed");
        const auto texts = copyPurchaseIntoCalculator(typed, GridRows, 7);
        QVERIFY(texts);
        QCOMPARE(texts->amount, QStringLiteral("1000.00"));
        QCOMPARE(texts->amountAgain, QStringLiteral("1000.00"));
        QCOMPARE(texts->subscriptionFee, QStringLiteral("1.50"));
        QCOMPARE(texts->buyValue, QStringLiteral("1.00"));
        QCOMPARE(texts->sellValue, QStringLiteral("1.20"));
        QCOMPARE(texts->redemptionFee, QStringLiteral("0.50"));
        QCOMPARE(texts->profit, QStringLiteral("176.09"));
        QCOMPARE(texts->code, QStringLiteral("000001"));
        QCOMPARE(texts->name, QStringLiteral("华夏成长"));
        QCOMPARE(texts->year, QStringLiteral("2009"));
        QCOMPARE(texts->month, QStringLiteral("11"));
        QCOMPARE(texts->day, QStringLiteral("5"));
    }

    void writesDateBoxesAsPlainNumbers()
    {
        const auto texts = copyPurchaseIntoCalculator({}, GridRows, 3);
        QVERIFY(texts);
        QCOMPARE(texts->month, QStringLiteral("3"));
        QCOMPARE(texts->day, QStringLiteral("7"));
        QCOMPARE(texts->sellValue, QString());
    }

    void keepsDateBoxesWhenTheRowHoldsNoDate()
    {
        CalculatorTexts typed;
        typed.year = QStringLiteral("2007");
        typed.month = QStringLiteral("01");
        typed.day = QStringLiteral("01");
        const auto texts = copyPurchaseIntoCalculator(typed, GridRows, 12);
        QVERIFY(texts);
        QCOMPARE(texts->code, QStringLiteral("161725"));
        QCOMPARE(texts->year, QStringLiteral("2007"));
        QCOMPARE(texts->day, QStringLiteral("01"));
    }

    void changesNothingWithoutAMatch()
    {
        QVERIFY(!copyPurchaseIntoCalculator({}, GridRows, 1));
        QVERIFY(!copyPurchaseIntoCalculator({}, {}, 7));
    }
};

QTEST_GUILESS_MAIN(CalculatorTextsTest)
#include "CalculatorTextsTest.moc"
