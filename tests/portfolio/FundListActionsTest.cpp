#include "FundListActions.h"
#include "FundListAdder.h"
#include "PortfolioFixture.h"

#include <QTest>

namespace {

const QDate Today(2008, 3, 7);
const QString SummaryName = QStringLiteral("汇总名称");

enum class Action { PickedToWatchList, PickedToPurchases, CodeToWatchList, CodeToPurchases };

} // namespace

Q_DECLARE_METATYPE(Action)

class FundListActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void addsFund_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("code");       // picked or typed, as given
        QTest::addColumn<QString>("pickedName"); // the name of the picked row
        QTest::addColumn<bool>("inSummary");     // the summary lists the trimmed code under SummaryName
        QTest::addColumn<QVariant>("unitValue"); // the summary's unit value
        QTest::addColumn<bool>("alreadyListed"); // the target list holds the code before
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("shownForms");
        QTest::addColumn<int>("listRows");              // rows of the code in the target list after
        QTest::addColumn<QVariant>("storedName");       // name of the new row
        QTest::addColumn<QVariant>("storedValue");      // goujinzhi of the new purchase row
        QTest::addColumn<int>("summaryRows");           // rows of the code in the summary after
        QTest::addColumn<QStringList>("reloadedForms"); // open list windows asked to show the new row

        const QStringList none;
        const QVariant null;
        const QString added = QStringLiteral("加入成功!");
        const QString watched = QStringLiteral("在自选列表中已存在!");
        const QString purchased = QStringLiteral("在购买列表中已存在!");
        const QString unknown = QStringLiteral(" 没有找到这个代码,不能加入！代码:");
        const QStringList form5{QStringLiteral("Form5")};
        const QStringList form2{QStringLiteral("Form2")};
        // An open holdings window values a new purchase too.
        const QStringList purchaseWindows{QStringLiteral("Form5"), QStringLiteral("FormHoldings")};

        QTest::newRow("picked to watch list: new") << Action::PickedToWatchList << " 000001 "
                                                   << "华夏" << true << QVariant(1.0) << false << QStringList{added}
                                                   << none << 1 << QVariant("华夏") << null << 1 << form2;
        QTest::newRow("picked to watch list: duplicate")
            << Action::PickedToWatchList << "000001"
            << "华夏" << true << QVariant(1.0) << true << QStringList{watched} << none << 1 << null << null << 1
            << none;
        QTest::newRow("picked to watch list: unknown code joins the summary")
            << Action::PickedToWatchList << "510050"
            << "上证50" << false << null << false << QStringList{added} << none << 1 << QVariant("上证50") << null << 1
            << form2;
        QTest::newRow("picked to watch list: quotes") << Action::PickedToWatchList << "00'1"
                                                      << "O'Neil's" << false << null << false << QStringList{added}
                                                      << none << 1 << QVariant("O'Neil's") << null << 1 << form2;
        QTest::newRow("picked to watch list: nothing picked")
            << Action::PickedToWatchList << "  "
            << "" << false << null << false << QStringList{QStringLiteral("请选中基金")} << none << 0 << null << null
            << 0 << none;

        QTest::newRow("picked to purchases: new, summary name and four decimals")
            << Action::PickedToPurchases << "000001"
            << "别名" << true << QVariant(12.34567) << false << none << form5 << 1 << QVariant(SummaryName)
            << QVariant(12.3457) << 1 << purchaseWindows;
        QTest::newRow("picked to purchases: duplicate")
            << Action::PickedToPurchases << "000001"
            << "华夏" << true << QVariant(1.2) << true << QStringList{purchased} << none << 1 << null << null << 1
            << none;
        QTest::newRow("picked to purchases: unknown code, no unit value")
            << Action::PickedToPurchases << "510050"
            << "上证50" << false << null << false << none << form5 << 1 << QVariant("上证50") << null << 1
            << purchaseWindows;
        QTest::newRow("picked to purchases: summary row without unit value")
            << Action::PickedToPurchases << "000001"
            << "华夏" << true << null << false << none << form5 << 1 << QVariant(SummaryName) << null << 1
            << purchaseWindows;

        QTest::newRow("code to watch list: new")
            << Action::CodeToWatchList << " 000001 "
            << "" << true << QVariant(1.0) << false << QStringList{QStringLiteral(" 加入自选列表完成！")} << none << 1
            << QVariant(SummaryName) << null << 1 << form2;
        QTest::newRow("code to watch list: duplicate")
            << Action::CodeToWatchList << "000001"
            << "" << true << QVariant(1.0) << true << QStringList{watched} << none << 1 << null << null << 1 << none;
        QTest::newRow("code to watch list: unknown code")
            << Action::CodeToWatchList << " 510050"
            << "" << false << null << false << QStringList{unknown + "510050"} << none << 0 << null << null << 0
            << none;
        QTest::newRow("code to watch list: empty code box")
            << Action::CodeToWatchList << ""
            << "" << false << null << false << QStringList{unknown} << none << 0 << null << null << 0 << none;
        QTest::newRow("code to watch list: quote")
            << Action::CodeToWatchList << "1' or '1'='1"
            << "" << false << null << false << QStringList{unknown + "1' or '1'='1"} << none << 0 << null << null << 0
            << none;

        QTest::newRow("code to purchases: new")
            << Action::CodeToPurchases << "000001"
            << "" << true << QVariant(1.2) << false << QStringList{QStringLiteral(" 加入购买列表完成！")} << none << 1
            << QVariant(SummaryName) << QVariant(1.2) << 1 << purchaseWindows;
        QTest::newRow("code to purchases: duplicate")
            << Action::CodeToPurchases << "000001"
            << "" << true << QVariant(1.2) << true << QStringList{purchased} << none << 1 << null << null << 1 << none;
        QTest::newRow("code to purchases: unknown code")
            << Action::CodeToPurchases << "510050"
            << "" << false << null << false << QStringList{unknown + "510050"} << none << 0 << null << null << 0
            << none;
        QTest::newRow("code to purchases: summary row without unit value")
            << Action::CodeToPurchases << "000001"
            << "" << true << null << false << QStringList{QStringLiteral(" 加入购买列表完成！")} << none << 1
            << QVariant(SummaryName) << null << 1 << purchaseWindows;
    }
    void addsFund()
    {
        QFETCH(Action, action);
        QFETCH(QString, code);
        QFETCH(QString, pickedName);
        QFETCH(bool, inSummary);
        QFETCH(QVariant, unitValue);
        QFETCH(bool, alreadyListed);
        QFETCH(QStringList, notices);
        QFETCH(QStringList, shownForms);
        QFETCH(int, listRows);
        QFETCH(QVariant, storedName);
        QFETCH(QVariant, storedValue);
        QFETCH(int, summaryRows);
        QFETCH(QStringList, reloadedForms);

        PortfolioFixture fixture;
        QVERIFY(fixture.database.isValid());
        const QString trimmed = code.trimmed();
        const bool toWatchList = action == Action::PickedToWatchList || action == Action::CodeToWatchList;
        const QString table = toWatchList ? QStringLiteral("guanzhub") : QStringLiteral("goumaib");
        if (inSummary)
            QVERIFY(fixture.addFund(trimmed, SummaryName, unitValue));
        QVERIFY(fixture.addFund(QStringLiteral("999999"), QStringLiteral("别的基金")));
        if (alreadyListed)
            QVERIFY(fixture.database.exec(QStringLiteral("insert into %1 (code, name) values (?, ?)").arg(table),
                                          {trimmed, QStringLiteral("旧行")}));
        const FundRef picked{code, pickedName};

        switch (action) {
        case Action::PickedToWatchList:
            addToWatchList(fixture.context, picked, Today);
            break;
        case Action::PickedToPurchases:
            addToPurchases(fixture.context, picked, Today);
            break;
        case Action::CodeToWatchList:
            addCodeToWatchList(fixture.context, code, Today);
            break;
        case Action::CodeToPurchases:
            addCodeToPurchases(fixture.context, code, Today);
            break;
        }

        QCOMPARE(fixture.prompt.texts(), notices);
        QCOMPARE(fixture.host.shown, shownForms);
        QCOMPARE(fixture.host.reloaded, reloadedForms);
        // The list windows and the purchased funds shown are told which fund was added.
        for (const FundRef& added : fixture.host.reloadedFunds + fixture.host.shownFunds)
            QCOMPARE(added.code, trimmed);
        const QueryResult listed =
            fixture.database.query(QStringLiteral("select * from %1 where code=?").arg(table), {trimmed});
        QCOMPARE(listed.rowCount(), listRows);
        QCOMPARE(fixture.database.query(QStringLiteral("select * from %1").arg(table)).rowCount(), listRows);
        const QueryResult summary =
            fixture.database.query(QStringLiteral("select name, unitvalue from newguizongb where code=?"), {trimmed});
        QCOMPARE(summary.rowCount(), summaryRows);
        if (summaryRows == 1 && !inSummary) {
            QCOMPARE(summary.value(0, 0).toString(), pickedName);
            QVERIFY(summary.value(0, 1).isNull());
        }
        if (listRows == 1 && !alreadyListed) {
            QCOMPARE(listed.value(0, QStringLiteral("name")), storedName);
            QCOMPARE(listed.value(0, QStringLiteral("riqi")).toString(), QStringLiteral("2008-03-07 00:00:00"));
            if (toWatchList)
                QCOMPARE(listed.value(0, QStringLiteral("guanzhuchd")).toString(), QStringLiteral("☆"));
            else
                QCOMPARE(listed.value(0, QStringLiteral("goujinzhi")), storedValue);
        }
    }

    void addingTwiceKeepsOneRow()
    {
        PortfolioFixture fixture;
        QVERIFY(fixture.addFund(QStringLiteral("000001"), SummaryName));
        const FundRef picked{QStringLiteral("000001"), SummaryName};
        addToWatchList(fixture.context, picked, Today);
        addToWatchList(fixture.context, picked, Today);
        QCOMPARE(fixture.prompt.texts(),
                 (QStringList{QStringLiteral("加入成功!"), QStringLiteral("在自选列表中已存在!")}));
        QCOMPARE(fixture.database.query(QStringLiteral("select * from guanzhub")).rowCount(), 1);
    }

    void missingDatabaseIsReported()
    {
        PortfolioFixture fixture;
        QVERIFY(QFile::remove(fixture.database.path()));
        addToWatchList(fixture.context, FundRef{QStringLiteral("000001")}, Today);
        QCOMPARE(fixture.prompt.shown.size(), 1);
        QVERIFY(fixture.prompt.lastText().contains(QStringLiteral("jijindata.rdlc")));
    }

    void unitValueText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("pads") << 1.2 << "1.2000";
        QTest::newRow("rounds") << 12.34567 << "12.3457";
        QTest::newRow("below one") << 0.5 << "0.5000";
        QTest::newRow("no thousands separator") << 12345.6 << "12345.6000";
        QTest::newRow("tiny negative") << -0.00001 << "0.0000";
    }
    void unitValueText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(fourDecimals(value), text);
    }

    void entryDateHasNoTimeOfDay()
    {
        QCOMPARE(listEntryDate(QDate(2015, 1, 9)), QStringLiteral("2015-01-09 00:00:00"));
    }
};

QTEST_GUILESS_MAIN(FundListActionsTest)
#include "FundListActionsTest.moc"
