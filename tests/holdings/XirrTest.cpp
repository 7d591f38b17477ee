#include "Xirr.h"

#include <QTest>

#include <cmath>

using Flows = QList<CashFlow>;
Q_DECLARE_METATYPE(Flows)

namespace {

// Days after 2021-01-01, a year with 365 days and the next with 365 as well.
CashFlow at(int days, double amount)
{
    return {QDate(2021, 1, 1).addDays(days), amount};
}

} // namespace

class XirrTest : public QObject
{
    Q_OBJECT

private slots:
    // Each answer follows from the flows by hand: one compounding period of a year or an exact power.
    void knownRates_data()
    {
        QTest::addColumn<Flows>("flows");
        QTest::addColumn<double>("rate"); // NaN: no answer
        const double none = std::nan("");
        QTest::newRow("1000 worth 1100 after a year") << Flows{at(0, -1000), at(365, 1100)} << 0.10;
        QTest::newRow("two purchases at 10 %") << Flows{at(0, -1000), at(365, -1000), at(730, 2310)} << 0.10;
        QTest::newRow("loss over two years") << Flows{at(0, -1000), at(730, 810)} << -0.10;
        QTest::newRow("a fifth of a year compounds five times")
            << Flows{at(0, -1000), at(73, 1010)} << std::pow(1.01, 5) - 1;
        QTest::newRow("nearly everything lost") << Flows{at(0, -1000), at(365, 1)} << -0.999;
        QTest::newRow("order of the flows does not matter") << Flows{at(365, 1100), at(0, -1000)} << 0.10;
        QTest::newRow("no root though both signs") << Flows{at(0, -1000), at(365, 500), at(730, -600)} << none;
        QTest::newRow("all money in") << Flows{at(0, -1000), at(365, -500)} << none;
        QTest::newRow("all money out") << Flows{at(0, 1000), at(365, 500)} << none;
        QTest::newRow("one single day") << Flows{at(0, -1000), at(0, 1100)} << none;
        QTest::newRow("no flows") << Flows{} << none;
        QTest::newRow("invalid date") << Flows{{QDate(), -1000}, at(365, 1100)} << none;
    }
    void knownRates()
    {
        QFETCH(Flows, flows);
        QFETCH(double, rate);
        const std::optional<double> found = xirr(flows);
        if (std::isnan(rate)) {
            QVERIFY2(!found, qPrintable(QString::number(found.value_or(0))));
            return;
        }
        QVERIFY(found);
        QVERIFY2(std::abs(*found - rate) < 1e-9, qPrintable(QString::number(*found, 'g', 17)));
    }
};

QTEST_GUILESS_MAIN(XirrTest)
#include "XirrTest.moc"
