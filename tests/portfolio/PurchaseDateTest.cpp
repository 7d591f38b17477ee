#include "PurchaseDate.h"

#include <QTest>

class PurchaseDateTest : public QObject
{
    Q_OBJECT

private slots:
    void listsDaysOfTheMonth_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("01") << "01" << 31;
        QTest::newRow("02") << "02" << 28;
        QTest::newRow("2 as plain number") << "2" << 28;
        QTest::newRow("04") << "04" << 30;
        QTest::newRow("06") << "06" << 30;
        QTest::newRow("07") << "07" << 31;
        QTest::newRow("08") << "08" << 31;
        QTest::newRow("09") << "09" << 30;
        QTest::newRow("11") << "11" << 30;
        QTest::newRow("12") << "12" << 31;
        QTest::newRow("13") << "13" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("text") << "三月" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void listsDaysOfTheMonth()
    {
        QFETCH(QString, month);
        QFETCH(int, days);
        const QStringList list = dayListForMonth(month);
        QCOMPARE(list.size(), days);
        if (days > 0) {
            QCOMPARE(list.first(), QStringLiteral("1"));
            QCOMPARE(list.last(), QString::number(days));
        }
    }

    void clampsDayToTheChosenMonth_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("clamped");
        QTest::newRow("February, 31") << "02"
                                      << "31"
                                      << "28";
        QTest::newRow("February, 29") << "02"
                                      << "29"
                                      << "28";
        QTest::newRow("February, 28") << "02"
                                      << "28"
                                      << "28";
        QTest::newRow("April, 31") << "04"
                                   << "31"
                                   << "30";
        QTest::newRow("November, 31") << "11"
                                      << "31"
                                      << "30";
        QTest::newRow("September, 30") << "09"
                                       << "30"
                                       << "30";
        QTest::newRow("January, 31") << "01"
                                     << "31"
                                     << "31";
        QTest::newRow("December, 45 kept") << "12"
                                           << "45"
                                           << "45";
        QTest::newRow("leading zero kept") << "02"
                                           << "07"
                                           << "07";
        QTest::newRow("text kept") << "02"
                                   << "末"
                                   << "末";
    }
    void clampsDayToTheChosenMonth()
    {
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, clamped);
        QCOMPARE(clampDayForMonth(month, day), clamped);
    }

    void combinesDate_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QDate>("date"); // invalid when refused
        QTest::newRow("plain") << "2007"
                               << "01"
                               << "01" << QDate(2007, 1, 1);
        QTest::newRow("plain numbers, blanks") << " 2008 "
                                               << "3"
                                               << " 7" << QDate(2008, 3, 7);
        QTest::newRow("leap day") << "2008"
                                  << "02"
                                  << "29" << QDate(2008, 2, 29);
        QTest::newRow("February 29 in a common year") << "2007"
                                                      << "02"
                                                      << "29" << QDate();
        QTest::newRow("February 30") << "2008"
                                     << "2"
                                     << "30" << QDate();
        QTest::newRow("April 31") << "2007"
                                  << "04"
                                  << "31" << QDate();
        QTest::newRow("December 31") << "2007"
                                     << "12"
                                     << "31" << QDate(2007, 12, 31);
        QTest::newRow("year text") << "二零零七"
                                   << "01"
                                   << "01" << QDate();
        QTest::newRow("year empty") << ""
                                    << "01"
                                    << "01" << QDate();
        QTest::newRow("year too small") << "1899"
                                        << "01"
                                        << "01" << QDate();
        QTest::newRow("two-digit year") << "07"
                                        << "01"
                                        << "01" << QDate();
        QTest::newRow("month 0") << "2007"
                                 << "0"
                                 << "01" << QDate();
        QTest::newRow("month 13") << "2007"
                                  << "13"
                                  << "01" << QDate();
        QTest::newRow("day 0") << "2007"
                               << "01"
                               << "0" << QDate();
        QTest::newRow("day 32") << "2007"
                                << "01"
                                << "32" << QDate();
        QTest::newRow("negative day") << "2007"
                                      << "01"
                                      << "-1" << QDate();
        QTest::newRow("decimal day") << "2007"
                                     << "01"
                                     << "1.5" << QDate();
        QTest::newRow("huge year") << "99999999999"
                                   << "01"
                                   << "01" << QDate();
    }
    void combinesDate()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QDate, date);
        const std::optional<QDate> combined = purchaseDate(year, month, day);
        QCOMPARE(combined.has_value(), date.isValid());
        if (combined)
            QCOMPARE(*combined, date);
    }

    void offersYearsUpToTodayAndMonths_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("years");
        QTest::addColumn<QStringList>("startTexts");
        QTest::newRow("written for") << QDate(2007, 1, 1) << 14 << QStringList{"2007", "01", "1"};
        QTest::newRow("years later") << QDate(2026, 12, 13) << 33 << QStringList{"2026", "12", "13"};
        QTest::newRow("single digits") << QDate(2031, 3, 7) << 38 << QStringList{"2031", "03", "7"};
    }
    void offersYearsUpToTodayAndMonths()
    {
        QFETCH(QDate, today);
        QFETCH(int, years);
        QFETCH(QStringList, startTexts);
        const QStringList yearList = purchaseYearList(today);
        QCOMPARE(yearList.first(), QStringLiteral("1994"));
        QCOMPARE(yearList.last(), QString::number(today.year()));
        QCOMPARE(yearList.size(), years);
        const DateBoxTexts start = dateBoxTexts(today);
        QCOMPARE((QStringList{start.year, start.month, start.day}), startTexts);
        QVERIFY(purchaseMonthList().contains(start.month));
        QVERIFY(dayListForMonth(start.month).contains(start.day));
        QCOMPARE(purchaseDate(start.year, start.month, start.day), std::optional<QDate>(today));
        QCOMPARE(purchaseMonthList(),
                 (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}));
    }
};

QTEST_GUILESS_MAIN(PurchaseDateTest)
#include "PurchaseDateTest.moc"
