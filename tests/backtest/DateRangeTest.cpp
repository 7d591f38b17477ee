/*
 * Checks the backtest's date arithmetic: the start of each as-of range, the end of a holding
 * period, series dates, the ranges between consecutive series dates, and why a single-date plan is
 * refused. The data rows cover month ends, 29 February and year turns, where stepping by months
 * lands on a shorter month and clamps to its last day.
 */
#include "DateRange.h"
#include "Backtest.h"

#include <QTest>

class DateRangeTest : public QObject
{
    Q_OBJECT

private slots:
    void asOfRangesEndOnTheDay_data()
    {
        QTest::addColumn<QDate>("day");
        // week, month, three months, six months, one, two and three years, this year
        QTest::addColumn<QList<QDate>>("starts");
        // One month back from 2024-05-31 clamps to 2024-04-30, and three months back to
        // 2024-02-29. The year-to-date range starts on the last day of the year before.
        QTest::newRow("month end") << QDate(2024, 5, 31)
                                   << QList<QDate>{{2024, 5, 24}, {2024, 4, 30}, {2024, 2, 29}, {2023, 11, 30},
                                                   {2023, 5, 31}, {2022, 5, 31}, {2021, 5, 31}, {2023, 12, 31}};
        QTest::newRow("29 February") << QDate(2024, 2, 29)
                                     << QList<QDate>{{2024, 2, 22}, {2024, 1, 29}, {2023, 11, 29}, {2023, 8, 29},
                                                     {2023, 2, 28}, {2022, 2, 28}, {2021, 2, 28},  {2023, 12, 31}};
        QTest::newRow("31 December") << QDate(2023, 12, 31)
                                     << QList<QDate>{{2023, 12, 24}, {2023, 11, 30}, {2023, 9, 30},  {2023, 6, 30},
                                                     {2022, 12, 31}, {2021, 12, 31}, {2020, 12, 31}, {2022, 12, 31}};
        // A week before 2024-01-01 is 2023-12-25, and the year-to-date range starts 2023-12-31.
        QTest::newRow("1 January") << QDate(2024, 1, 1)
                                   << QList<QDate>{{2023, 12, 25}, {2023, 12, 1}, {2023, 10, 1}, {2023, 7, 1},
                                                   {2023, 1, 1},   {2022, 1, 1},  {2021, 1, 1},  {2023, 12, 31}};
    }
    void asOfRangesEndOnTheDay()
    {
        QFETCH(QDate, day);
        QFETCH(QList<QDate>, starts);
        const QList<DateRange> ranges = asOfRanges(day);
        // One range per as-of column, all ending on the day.
        QCOMPARE(ranges.size(), asOfColumns().size());
        QList<QDate> got;
        for (const DateRange& range : ranges) {
            QCOMPARE(range.end, day);
            got.append(range.start);
        }
        QCOMPARE(got, starts);
    }

    void holdingPeriodsAndSeries()
    {
        const QDate latest(2025, 3, 10);
        // Six months after 2024-08-31 clamps to 2025-02-28, and a year after 2024-02-29 also gives
        // 2025-02-28.
        QCOMPARE(holdingRange(QDate(2024, 8, 31), HoldPeriod::SixMonths, latest).end, QDate(2025, 2, 28));
        QCOMPARE(holdingRange(QDate(2024, 2, 29), HoldPeriod::OneYear, latest).end, QDate(2025, 2, 28));
        QCOMPARE(holdingRange(QDate(2024, 2, 29), HoldPeriod::UntilLatest, latest).end, latest);
        // Counted from the first date, so month ends stay month ends where the month has the day.
        QCOMPARE(seriesDates(QDate(2024, 1, 31), QDate(2024, 5, 1), Spacing::Month),
                 (QList<QDate>{{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}, {2024, 4, 30}}));
        // Stepping from 2022-09-30 would give 2023-03-30. Counting from the first date gives
        // 2023-03-31.
        QCOMPARE(seriesDates(QDate(2022, 3, 31), QDate(2023, 3, 31), Spacing::HalfYear),
                 (QList<QDate>{{2022, 3, 31}, {2022, 9, 30}, {2023, 3, 31}}));
    }

    void seriesFromAMonthEndStaysOnMonthEnds_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QList<QDate>>("dates");
        QTest::newRow("30 June, every half year")
            << QDate(2020, 6, 30) << QDate(2021, 12, 31) << int(Spacing::HalfYear)
            << QList<QDate>{{2020, 6, 30}, {2020, 12, 31}, {2021, 6, 30}, {2021, 12, 31}};
        QTest::newRow("29 February, every month") << QDate(2024, 2, 29) << QDate(2024, 4, 30) << int(Spacing::Month)
                                                  << QList<QDate>{{2024, 2, 29}, {2024, 3, 31}, {2024, 4, 30}};
        // 28 February of 2023 is that month's end, so the later quarters land on 31 May, 31 August
        // and 30 November.
        QTest::newRow("28 February of a common year, every quarter")
            << QDate(2023, 2, 28) << QDate(2023, 11, 30) << int(Spacing::Quarter)
            << QList<QDate>{{2023, 2, 28}, {2023, 5, 31}, {2023, 8, 31}, {2023, 11, 30}};
        QTest::newRow("30 September, every year") << QDate(2022, 9, 30) << QDate(2024, 9, 30) << int(Spacing::Year)
                                                  << QList<QDate>{{2022, 9, 30}, {2023, 9, 30}, {2024, 9, 30}};
        // Not a month end: the day stays the day.
        QTest::newRow("28 February of a leap year") << QDate(2024, 2, 28) << QDate(2024, 4, 30) << int(Spacing::Month)
                                                    << QList<QDate>{{2024, 2, 28}, {2024, 3, 28}, {2024, 4, 28}};
        // 30 May is not a month end, so June's 30 is just day 30, and July gives 30 as well.
        QTest::newRow("30 May") << QDate(2024, 5, 30) << QDate(2024, 7, 31) << int(Spacing::Month)
                                << QList<QDate>{{2024, 5, 30}, {2024, 6, 30}, {2024, 7, 30}};
    }
    void seriesFromAMonthEndStaysOnMonthEnds()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, spacing);
        QFETCH(QList<QDate>, dates);
        QCOMPARE(seriesDates(from, to, Spacing(spacing)), dates);
        // The spacing of the growth picture runs from each date to the next one.
        const BacktestPlan plan =
            planSeries(from, to, Spacing(spacing), HoldPeriod::ThreeMonths, QDate(2030, 1, 2), QDate(2030, 1, 1));
        QCOMPARE(plan.dates, dates);
        // toNext at i runs from date i to date i+1; the last date has no next one and is not
        // checked.
        for (qsizetype i = 0; i + 1 < dates.size(); ++i)
            QCOMPARE(plan.toNext.at(i), std::optional<DateRange>(DateRange{dates.at(i), dates.at(i + 1)}));
    }

    void plansRefuseDatesWithoutData_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hold");
        QTest::addColumn<QString>("refusal"); // empty: the plan stands
        // Today is 2025-03-12 and the latest data 2025-03-10. A year from 2024-03-01 ends
        // 2025-03-01, before the latest, so the plan stands.
        QTest::newRow("a year back") << QDate(2024, 3, 1) << int(HoldPeriod::OneYear) << QString();
        QTest::newRow("future date") << QDate(2025, 4, 1) << int(HoldPeriod::ThreeMonths)
                                     << QStringLiteral("回测日期 2025-04-01 在今天之后，还没有它的数据。");
        QTest::newRow("holding ends after the data")
            << QDate(2024, 12, 31) << int(HoldPeriod::ThreeMonths)
            << QStringLiteral("回测日期 2024-12-31 的持有期到 2025-03-31 才结束，最新数据只到 2025-03-10。");
        // A holding that ends on the latest day itself is still refused.
        QTest::newRow("until the latest day, on it")
            << QDate(2025, 3, 10) << int(HoldPeriod::UntilLatest)
            << QStringLiteral("回测日期 2025-03-10 的持有期到 2025-03-10 才结束，最新数据只到 2025-03-10。");
    }
    void plansRefuseDatesWithoutData()
    {
        QFETCH(QDate, day);
        QFETCH(int, hold);
        QFETCH(QString, refusal);
        const BacktestPlan plan = planOneDate(day, HoldPeriod(hold), QDate(2025, 3, 12), QDate(2025, 3, 10));
        QCOMPARE(plan.refusal, refusal);
        // A refused plan has no dates; a standing one has at least one.
        QCOMPARE(plan.dates.isEmpty(), !refusal.isEmpty());
        if (refusal.isEmpty())
            QCOMPARE(plan.ranges().size(), asOfColumns().size() + 1);
    }
};

QTEST_GUILESS_MAIN(DateRangeTest)
#include "DateRangeTest.moc"
