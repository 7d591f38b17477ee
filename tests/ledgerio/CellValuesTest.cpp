#include "CellValues.h"

#include <QTest>

// Cells as exports and people write them, each with what it reads as.
class CellValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void readsDates_data();
    void readsDates();
    void readsNumbers_data();
    void readsNumbers();
    void readsCodes_data();
    void readsCodes();
    void roundsToTheLedgersPrecision_data();
    void roundsToTheLedgersPrecision();
};

void CellValuesTest::readsDates_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDate>("date"); // null: no date

    const QDate march1(2024, 3, 1);
    QTest::newRow("ISO") << "2024-03-01" << march1;
    QTest::newRow("slashes, no zeros") << "2024/3/1" << march1;
    QTest::newRow("dots") << "2024.3.1" << march1;
    QTest::newRow("slashes with zeros") << "2024/03/01" << march1;
    QTest::newRow("mixed separators") << "2024-03/01" << march1;
    QTest::newRow("month 00") << "2024-00-10" << QDate();
    QTest::newRow("compact") << "20240301" << march1;
    QTest::newRow("Chinese") << "2024年3月1日" << march1;
    QTest::newRow("Chinese with blanks") << "2024 年 3 月 1 日" << march1;
    QTest::newRow("with minutes") << "2026/5/19 15:49" << QDate(2026, 5, 19);
    QTest::newRow("with seconds") << "2024-03-01 09:30:00" << march1;
    QTest::newRow("ISO with T") << "2024-03-01T09:30:00" << march1;
    QTest::newRow("compact with time") << "20230214 15:00:00" << QDate(2023, 2, 14);
    QTest::newRow("full-width digits") << "２０２４－０３－０１" << march1;
    QTest::newRow("quoted by a formula") << "=\"20230214\"" << QDate(2023, 2, 14);
    QTest::newRow("padded") << "  2024-03-01\t" << march1;
    QTest::newRow("sheet day number") << "45352" << march1;
    QTest::newRow("sheet day number with time") << "45352.6541666667" << march1;
    QTest::newRow("30 February") << "2024-02-30" << QDate();
    QTest::newRow("month 13") << "20241301" << QDate();
    QTest::newRow("year only") << "2024" << QDate();
    QTest::newRow("text") << "昨天" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void CellValuesTest::readsDates()
{
    QFETCH(QString, cell);
    QFETCH(QDate, date);
    const auto read = cellDate(cell);
    QCOMPARE(read.has_value(), date.isValid());
    if (date.isValid())
        QCOMPARE(*read, date);
}

void CellValuesTest::readsNumbers_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");

    QTest::newRow("plain") << "1000" << true << 1000.0;
    QTest::newRow("thousands") << "1,234,567.89" << true << 1234567.89;
    QTest::newRow("yuan stuck on") << "1000.00元" << true << 1000.0;
    QTest::newRow("shares stuck on") << "100.00份" << true << 100.0;
    QTest::newRow("stock count") << "300股" << true << 300.0;
    QTest::newRow("percent") << "0.15%" << true << 0.15;
    QTest::newRow("currency sign") << "￥1,000.50" << true << 1000.5;
    QTest::newRow("full-width digits") << "１２３４．５" << true << 1234.5;
    QTest::newRow("full-width comma") << "１，０００" << true << 1000.0;
    QTest::newRow("padded") << "  88.8 " << true << 88.8;
    QTest::newRow("quoted by a formula") << "=\"100.5\"" << true << 100.5;
    QTest::newRow("text mark") << "'42" << true << 42.0;
    QTest::newRow("negative") << "-500.00" << true << -500.0;
    QTest::newRow("negative in brackets") << "(500.00)" << true << -500.0;
    QTest::newRow("exponent") << "1.5E-2" << true << 0.015;
    QTest::newRow("below one") << "0.0125" << true << 0.0125;
    QTest::newRow("leading zeros") << "007.50" << true << 7.5;
    QTest::newRow("plus sign") << "+2.5" << true << 2.5;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("minus only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("formula") << "=1+2" << false << 0.0;
    QTest::newRow("two dots") << "1.2.3" << false << 0.0;
    QTest::newRow("words") << "一千" << false << 0.0;
    QTest::newRow("unit only") << "元" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void CellValuesTest::readsNumbers()
{
    QFETCH(QString, cell);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    const auto read = cellNumber(cell);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*read, number);
}

void CellValuesTest::readsCodes_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("code"); // empty: no code

    QTest::newRow("six digits") << "510310"
                                << "510310";
    QTest::newRow("lost its zeros") << "1"
                                    << "000001";
    QTest::newRow("number with decimals") << "161725.0"
                                          << "161725";
    QTest::newRow("quoted by a formula") << "=\"000001\""
                                         << "000001";
    QTest::newRow("text mark") << "'000001"
                               << "000001";
    QTest::newRow("padded") << "  159915\t"
                            << "159915";
    QTest::newRow("off-exchange suffix") << "000001.OF"
                                         << "000001";
    QTest::newRow("exchange suffix") << "510300.sh"
                                     << "510300";
    QTest::newRow("exchange prefix") << "SZ159915"
                                     << "159915";
    QTest::newRow("full-width") << "５１０３１０"
                                << "510310";
    QTest::newRow("seven digits") << "1234567"
                                  << "";
    QTest::newRow("letters") << "ABC"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void CellValuesTest::readsCodes()
{
    QFETCH(QString, cell);
    QFETCH(QString, code);
    const auto read = cellCode(cell);
    QCOMPARE(read.value_or(QString()), code);
}

void CellValuesTest::roundsToTheLedgersPrecision_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("written");

    QTest::newRow("yuan noise above") << 16899.150000000001 << 2 << "16899.15";
    QTest::newRow("yuan noise below") << 16899.149999999998 << 2 << "16899.15";
    QTest::newRow("shares") << 1234.5678 << 2 << "1234.57";
    QTest::newRow("unit value") << 1.23456 << 4 << "1.2346";
}

void CellValuesTest::roundsToTheLedgersPrecision()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, written);
    const double rounded = roundedTo(value, decimals);
    QCOMPARE(rounded, written.toDouble());
}

QTEST_APPLESS_MAIN(CellValuesTest)
#include "CellValuesTest.moc"
