/*
 * Checks how PurchaseRecord::fromCalculator turns the calculator's raw texts into a purchase
 * record, and which refusal text it writes through its out-parameter when it returns nothing. Each
 * test starts from filledCalculator and changes only a few fields, so each case shows the effect
 * of just those inputs.
 */
#include "PurchaseRecord.h"
#include "PurchaseDate.h"

#include <QTest>

namespace {

// A complete, valid input. Code and name carry blanks that the record is expected to trim, and 29
// February 2008 is a real day because 2008 is a leap year.
CalculatorTexts filledCalculator()
{
    CalculatorTexts texts;
    texts.amount = QStringLiteral("1000");
    texts.subscriptionFee = QStringLiteral("1.5");
    texts.buyValue = QStringLiteral("1");
    texts.sellValue = QStringLiteral("1.2");
    texts.redemptionFee = QStringLiteral("0.5");
    texts.amountAgain = QStringLiteral("999");
    // 176.09 agrees with the other figures: 1000 × (1 − 1.5 %) ÷ 1 = 985 shares, and 985 × 1.2 ×
    // (1 − 0.5 %) = 1176.09, less the 1000 paid.
    texts.profit = QStringLiteral("176.09");
    texts.code = QStringLiteral(" 000001 ");
    texts.name = QStringLiteral(" 华夏成长 ");
    texts.year = QStringLiteral("2008");
    texts.month = QStringLiteral("02");
    texts.day = QStringLiteral("29");
    return texts;
}

} // namespace

class PurchaseRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCalculator()
    {
        QString refusal;
        const auto record = PurchaseRecord::fromCalculator(filledCalculator(), &refusal);
        QVERIFY(record);
        QCOMPARE(record->code, QStringLiteral("000001"));
        QCOMPARE(record->name, QStringLiteral("华夏成长"));
        QCOMPARE(record->date, QDate(2008, 2, 29));
        QCOMPARE(record->amount, 1000.0);
        QCOMPARE(record->subscriptionFee, 1.5);
        QCOMPARE(record->buyValue, 1.0);
        QCOMPARE(record->sellValue, 1.2);
        QCOMPARE(record->redemptionFee, 0.5);
        QCOMPARE(record->profit, 176.09);
    }

    void keepsFifteenSignificantDigits()
    {
        CalculatorTexts texts = filledCalculator();
        texts.profit = QStringLiteral("0.30000000000000004");
        // A number followed by letters is expected to yield its leading 12, and a text with no
        // number at all yields 0 rather than a refusal.
        texts.amount = QStringLiteral("12abc");
        texts.subscriptionFee = QStringLiteral("费率");
        QString refusal;
        const auto record = PurchaseRecord::fromCalculator(texts, &refusal);
        QVERIFY(record);
        QCOMPARE(record->profit, 0.3);
        QCOMPARE(record->amount, 12.0);
        QCOMPARE(record->subscriptionFee, 0.0);
    }

    void refusesWithoutCodeOrDate_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty code") << ""
                                    << "2008" << PurchaseCodeMissing;
        QTest::newRow("blank code") << "   "
                                    << "2008" << PurchaseCodeMissing;
        QTest::newRow("year is text") << "000001"
                                      << "abc" << PurchaseDateInvalid;
        // The same day that filledCalculator accepts for 2008 is refused for 2010, and the refusal
        // names the month's actual length.
        QTest::newRow("February 29 of a common year")
            << "000001"
            << "2010" << QStringLiteral("购买日期不存在：2010年2月只有28天。");
    }
    void refusesWithoutCodeOrDate()
    {
        QFETCH(QString, code);
        QFETCH(QString, year);
        QFETCH(QString, refusal);
        CalculatorTexts texts = filledCalculator();
        texts.code = code;
        texts.year = year;
        QString shown;
        QVERIFY(!PurchaseRecord::fromCalculator(texts, &shown));
        QCOMPARE(shown, refusal);
    }
};

QTEST_GUILESS_MAIN(PurchaseRecordTest)
#include "PurchaseRecordTest.moc"
