#include "CategoryStanding.h"
#include "FundFixture.h"

#include "OptionalFigure.h"

#include <QTest>

#include <cmath>

namespace {

const QString Code = QStringLiteral("000001");

// Eight stock funds: one-year rates 10 to 70 with the fund at 60 and one fund without a figure; only
// the fund has a one-month rate; nobody has a one-week or six-month rate. A bond fund stays out.
QList<FixtureFund> summary()
{
    QList<FixtureFund> funds;
    for (const double rate : {10.0, 20.0, 30.0, 40.0, 50.0, 70.0})
        funds.append(FixtureFund{.code = QStringLiteral("S%1").arg(int(rate)), .yinianrate = rate});
    funds.append(FixtureFund{.code = Code, .yuerate = 5.0, .yinianrate = 60.0});
    funds.append(FixtureFund{.code = QStringLiteral("S0")});
    funds.append(FixtureFund{.code = QStringLiteral("B99"), .yuerate = 9.0, .yinianrate = 99.0, .leibie = 3});
    return funds;
}

} // namespace

Q_DECLARE_METATYPE(Rule4433::Period)

class CategoryStandingTest : public QObject
{
    Q_OBJECT

private slots:
    void quartilesInterpolate_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("expected");
        QTest::newRow("median of an odd count") << QList<double>{1, 2, 3, 4, 5} << 0.5 << 3.0;
        QTest::newRow("median of an even count") << QList<double>{1, 2, 3, 4} << 0.5 << 2.5;
        QTest::newRow("lower quartile between two") << QList<double>{10, 20, 30, 40, 50, 60, 70} << 0.25 << 25.0;
        QTest::newRow("one value") << QList<double>{7} << 0.75 << 7.0;
        QTest::newRow("no values") << QList<double>{} << 0.5 << std::nan("");
    }
    void quartilesInterpolate()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, q);
        QFETCH(double, expected);
        QVERIFY(sameFigure(orNaN(quantile(values, q)), expected));
    }

    void placesTheFundInItsCategory_data()
    {
        QTest::addColumn<int>("index"); // one week is 0
        QTest::addColumn<Rule4433::Period>("period");
        QTest::addColumn<double>("fundRate");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("upper");
        QTest::addColumn<qint64>("rank");
        QTest::addColumn<bool>("inRule");
        QTest::addColumn<bool>("passes");
        const double nan = std::nan("");
        QTest::newRow("no figure, not in the rule")
            << 0 << Rule4433::Period::OneWeek << nan << nan << nan << nan << qint64(0) << false << false;
        // The only figure: every other fund sorts at -100, so the fund is above the cut-off.
        QTest::newRow("alone with a figure")
            << 1 << Rule4433::Period::OneMonth << 5.0 << 5.0 << 5.0 << 5.0 << qint64(1) << true << true;
        // Nobody has a figure: the cut-off is -100, and a fund without the figure never passes the period.
        QTest::newRow("nobody has a figure")
            << 3 << Rule4433::Period::SixMonths << nan << nan << nan << nan << qint64(0) << true << false;
        // 8 funds at 1/4 keep those above the 2nd best rate, which is the fund's own: it is out.
        QTest::newRow("on the cut-off") << 4 << Rule4433::Period::OneYear << 60.0 << 25.0 << 40.0 << 55.0 << qint64(2)
                                        << true << false;
    }
    void placesTheFundInItsCategory()
    {
        QFETCH(int, index);
        QFETCH(Rule4433::Period, period);
        TestDatabase fixture;
        QVERIFY(insertFunds(fixture, summary()));
        Database db = fixture.open();
        QString error;
        const auto standing = categoryStanding(db, Code, &error);
        QVERIFY2(standing, qPrintable(error));
        QCOMPARE(standing->categoryName, QStringLiteral("股票基金"));
        QCOMPARE(standing->periods.size(), Rule4433::PeriodCount);
        const PeriodStanding& found = standing->periods.at(index);
        QCOMPARE(found.period, period);
        QFETCH(double, fundRate);
        QVERIFY(sameFigure(orNaN(found.fundRate), fundRate));
        QFETCH(double, lower);
        QFETCH(double, median);
        QFETCH(double, upper);
        QVERIFY(sameFigure(orNaN(found.lowerQuartile), lower));
        QVERIFY(sameFigure(orNaN(found.median), median));
        QVERIFY(sameFigure(orNaN(found.upperQuartile), upper));
        QTEST(found.rank, "rank");
        QCOMPARE(found.candidates, qint64(8));
        QTEST(found.inRule, "inRule");
        QTEST(found.passesRule, "passes");

        // The 4433 screen itself, with only this period ticked, agrees.
        if (found.inRule) {
            std::array<Rule4433::PeriodChoice, Rule4433::PeriodCount> periods;
            periods[size_t(period)] = {true, found.denominator};
            Rule4433 rule(db);
            const auto pass = rule.runPass(Rule4433::Category::Stock, periods);
            QVERIFY(pass);
            bool kept = false;
            for (int row = 0; row < pass->funds.rowCount(); ++row)
                kept = kept || pass->funds.value(row, 0).toString() == Code;
            QCOMPARE(kept, found.passesRule);
        }
    }

    void aFundOutsideTheSummaryIsNamed()
    {
        TestDatabase fixture;
        QVERIFY(insertFunds(fixture, summary()));
        Database db = fixture.open();
        QString error;
        QVERIFY(!categoryStanding(db, QStringLiteral("519001"), &error));
        QCOMPARE(error, QStringLiteral("基金汇总数据里没有基金 519001，无法和同类基金比较。"));
    }
};

QTEST_GUILESS_MAIN(CategoryStandingTest)
#include "CategoryStandingTest.moc"
