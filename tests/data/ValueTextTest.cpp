/*
 * Table-driven tests of ValueText's helpers: reading a leading number from text and deciding
 * whether the whole text is a number, and writing a double without an exponent or float noise.
 * They also cover rounding half to even, two-decimal and percent formatting, and turning a record
 * date-time to and from text. Each test pairs a _data table of inputs and expected outputs with a
 * body that applies one function to each row.
 */
#include "ValueText.h"

#include <QTest>

class ValueTextTest : public QObject
{
    Q_OBJECT

private slots:
    // leadingNumber reads the numeric prefix and returns 0 when there is none. isNumberText is
    // true only when the whole text, blanks around it allowed, is a number. "12abc" gives 12 but
    // is not whole, and "2e" gives 2 because a dangling exponent is not read. Full-width digits
    // count as no number at all.
    void leadingNumberReadsThePrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("whole");
        QTest::newRow("integer") << QStringLiteral("10") << 10.0 << true;
        QTest::newRow("leading zero") << QStringLiteral("01") << 1.0 << true;
        QTest::newRow("fraction") << QStringLiteral("2.5") << 2.5 << true;
        QTest::newRow("blanks") << QStringLiteral("  7 ") << 7.0 << true;
        QTest::newRow("trailing text") << QStringLiteral("12abc") << 12.0 << false;
        QTest::newRow("text") << QStringLiteral("abc") << 0.0 << false;
        QTest::newRow("empty") << QString() << 0.0 << false;
        // A sign is read, and reading stops at the percent sign, so "-1.5%" gives -1.5 but is not
        // whole.
        QTest::newRow("negative percent") << QStringLiteral("-1.5%") << -1.5 << false;
        QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0 << true;
        QTest::newRow("dangling exponent") << QStringLiteral("2e") << 2.0 << false;
        QTest::newRow("point only") << QStringLiteral(".") << 0.0 << false;
        QTest::newRow("dashes") << QStringLiteral("--") << 0.0 << false;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << 0.0 << false;
    }
    void leadingNumberReadsThePrefix()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QFETCH(bool, whole);
        QCOMPARE(leadingNumber(text), expected);
        QCOMPARE(isNumberText(text), whole);
    }

    // plainNumber writes 0.1 + 0.2, which is not exactly 0.3 as a double, as "0.3". It writes 1e17
    // out in full and drops the sign of -0.0.
    void plainNumberWritesDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 15.0 << QStringLiteral("15");
        QTest::newRow("sum") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("negative") << -1.25 << QStringLiteral("-1.25");
        QTest::newRow("tiny") << 0.0000012 << QStringLiteral("0.0000012");
        QTest::newRow("large") << 1e17 << QStringLiteral("100000000000000000");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    }
    void plainNumberWritesDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(plainNumber(value), expected);
    }

    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Other values round
    // to the nearest, so 2.6 gives 3.
    void roundHalfEvenRounds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("2.6") << 2.6 << qint64(3);
        QTest::newRow("4") << 4.0 << qint64(4);
    }
    void roundHalfEvenRounds()
    {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(roundHalfEven(value), expected);
    }

    void twoDecimalsFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12.3") << 12.3 << QStringLiteral("12.30");
        QTest::newRow("0.456") << 0.456 << QStringLiteral("0.46");
        // No thousands separator is written: 12345.678 becomes "12345.68".
        QTest::newRow("thousands") << 12345.678 << QStringLiteral("12345.68");
        QTest::newRow("negative") << -3.0 << QStringLiteral("-3.00");
    }
    void twoDecimalsFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(twoDecimals(value), expected);
    }

    // percentText writes two decimals followed by %. An empty optional gives noValueText exactly
    // as passed. Zero is a value, so "0.00%" appears even when noValueText is "-".
    void percentTextFormats_data()
    {
        QTest::addColumn<std::optional<double>>("percentage");
        QTest::addColumn<QString>("noValueText");
        QTest::addColumn<QString>("expected");
        const QString none = QStringLiteral("无");
        QTest::newRow("rounded up") << std::optional<double>(12.346) << none << QStringLiteral("12.35%");
        QTest::newRow("whole") << std::optional<double>(3.0) << none << QStringLiteral("3.00%");
        QTest::newRow("negative") << std::optional<double>(-0.5) << none << QStringLiteral("-0.50%");
        QTest::newRow("zero") << std::optional<double>(0.0) << QStringLiteral("-") << QStringLiteral("0.00%");
        QTest::newRow("large") << std::optional<double>(1234.5) << none << QStringLiteral("1234.50%");
        QTest::newRow("no figure") << std::optional<double>() << none << none;
        QTest::newRow("no figure, dash") << std::optional<double>() << QStringLiteral("-") << QStringLiteral("-");
        QTest::newRow("no figure, em dash") << std::optional<double>() << QStringLiteral("—") << QStringLiteral("—");
    }
    void percentTextFormats()
    {
        QFETCH(std::optional<double>, percentage);
        QFETCH(QString, noValueText);
        QFETCH(QString, expected);
        QCOMPARE(percentText(percentage, noValueText), expected);
    }

    // recordDateTime writes zero-padded yyyy-MM-dd hh:mm:ss. parseRecordDateTime reads that back
    // to the same moment, accepts a date on its own, and gives an invalid value for empty text.
    void recordDateTimeRoundTrips()
    {
        const QDateTime moment(QDate(2015, 1, 9), QTime(17, 5, 9));
        QCOMPARE(recordDateTime(moment), QStringLiteral("2015-01-09 17:05:09"));
        QCOMPARE(parseRecordDateTime(QStringLiteral("2015-01-09 17:05:09")), moment);
        QCOMPARE(parseRecordDateTime(QStringLiteral("2015-01-09")).date(), QDate(2015, 1, 9));
        QVERIFY(!parseRecordDateTime(QStringLiteral("")).isValid());
    }
};

QTEST_GUILESS_MAIN(ValueTextTest)
#include "ValueTextTest.moc"
