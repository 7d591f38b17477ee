#include "ProfitCalculator.h"
#include "ValueText.h"

#include <QTest>

class ProfitCalculatorTest : public QObject
{
    Q_OBJECT

private slots:
    void calculates_data()
    {
        QTest::addColumn<QStringList>("blanks"); // A, s, P, R, h, A6 as typed
        QTest::addColumn<QString>("profit");     // empty when refused
        QTest::addColumn<QString>("refusal");

        QTest::newRow("worked example") << QStringList{"1000", "1.5", "1", "1.2", "0.5", "1000"} << "176.09"
                                        << "";
        QTest::newRow("loss") << QStringList{"1000", "1.5", "1.2", "1", "0.5", "1000"} << "-183.270833333333"
                              << "";
        QTest::newRow("no fees, no change") << QStringList{"500", "", "2", "2", "", "500"} << "0"
                                            << "";
        QTest::newRow("text after numbers reads the number")
            << QStringList{"1000元", "1.5%", "1", "1.2", "0.5%", "1000"} << "176.09"
            << "";
        QTest::newRow("sixth blank empty") << QStringList{"1000", "1.5", "1", "1.2", "0.5", ""} << ""
                                           << "第一和第六个空填购买总金额,必须相同!";
        QTest::newRow("sixth blank differs") << QStringList{"1000", "1.5", "1", "1.2", "0.5", "1000.01"} << ""
                                             << "第一和第六个空填购买总金额,必须相同!";
        QTest::newRow("amounts and value empty") << QStringList{"", "1.5", "", "1.2", "0.5", ""} << ""
                                                 << "第三个空填购买日净值,不能为０!";
        QTest::newRow("value is text") << QStringList{"1000", "1.5", "净值", "1.2", "0.5", "1000"} << ""
                                       << "第三个空填购买日净值,不能为０!";
        QTest::newRow("amounts both text read 0") << QStringList{"abc", "1.5", "1", "1.2", "0.5", "xyz"} << "0"
                                                  << "";
    }
    void calculates()
    {
        QFETCH(QStringList, blanks);
        QFETCH(QString, profit);
        QFETCH(QString, refusal);
        CalculatorTexts texts;
        texts.amount = blanks.at(0);
        texts.subscriptionFee = blanks.at(1);
        texts.buyValue = blanks.at(2);
        texts.sellValue = blanks.at(3);
        texts.redemptionFee = blanks.at(4);
        texts.amountAgain = blanks.at(5);
        const ProfitOutcome outcome = calculateProfit(ProfitInput::fromTexts(texts));
        QCOMPARE(outcome.computed, refusal.isEmpty());
        QCOMPARE(outcome.refusal, refusal);
        if (outcome.computed)
            QCOMPARE(plainNumber(outcome.profit), profit);
    }

    void showsProfitInFen_data()
    {
        QTest::addColumn<double>("profit");
        QTest::addColumn<QString>("text");
        QTest::newRow("worked example") << 176.09 << "176.09";
        QTest::newRow("loss") << -183.270833333333 << "-183.27";
        QTest::newRow("rounds to the fen") << 0.126 << "0.13";
        QTest::newRow("nothing") << 0.0 << "0.00";
        QTest::newRow("a loss below half a fen") << -0.004 << "0.00";
        QTest::newRow("just under 100 million") << 99999999.99 << "99999999.99";
        QTest::newRow("large loss") << -99999999.99 << "-99999999.99";
    }
    void showsProfitInFen()
    {
        QFETCH(double, profit);
        QFETCH(QString, text);
        QCOMPARE(profitText(profit), text);
    }
};

QTEST_GUILESS_MAIN(ProfitCalculatorTest)
#include "ProfitCalculatorTest.moc"
