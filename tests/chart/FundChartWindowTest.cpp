/*
 * Opens FundChartWindow over a seeded test database, with a local HTTP server that answers the
 * window's download of a fund's net-value script with the fixture script, a cut-short script or an
 * error. Each test builds a ChartTestContext, sets what the server answers at the script path,
 * then creates and shows the window. It reads the window's widgets through helpers that find them
 * by object name, so those names are part of what the tests fix. The download arrives
 * asynchronously, so results that depend on it are awaited with QTRY macros and a ten-second
 * limit. Charts drawn from stored values are checked straight after show().
 */
#include "FundChartWindow.h"
#include "FundFixture.h"
#include "FundHistoryStore.h"
#include "HoverChartView.h"
#include "LocalHttpServer.h"
#include "QuartileChart.h"
#include "WindowTestContext.h"

#include <QChart>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>

#include <cmath>

namespace {

const QString Code = QStringLiteral("000001");
// The path the tests register the server's answer for; the window's request for fund 000001 must
// ask for exactly this path, or the registered responses never reach it.
const QByteArray ScriptPath = "/pingzhongdata/000001.js";

QByteArray fixtureScript()
{
    // QUILLMERE_TEST_DATA is spliced in as a string literal; the function returns an empty array
    // when the file cannot be opened.
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/netvalue/000001.js"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A chart window's surroundings: a program folder whose summary was downloaded just now, the fund the
// window is opened for, and the site's stand-in on 127.0.0.1.
struct ChartTestContext : WindowTestContext {
    ChartTestContext()
    {
        // Pointing the service base URL at the local server sends every request of the window
        // there.
        context.settings.serviceBaseUrl = server.url();
        // Marks the summary download as one minute old. A fund never fetched, or fetched a day ago
        // as in aBadAnswerKeepsTheStoredHistory, is then older than the summary and needs a fetch.
        database.exec(QStringLiteral("update banben set jijinshuju=?"),
                      {QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        QList<FixtureFund> funds;
        // Six other funds with one-year rates 10, 20, 30, 40, 50 and 70. With the tested fund's 60
        // the category holds seven rates, of which the standing table shows 25 %, 40 % and 55 %
        // and ranks 60 second (2/7).
        for (const double rate : {10.0, 20.0, 30.0, 40.0, 50.0, 70.0})
            funds.append(FixtureFund{.code = QStringLiteral("S%1").arg(int(rate)), .yinianrate = rate});
        funds.append(FixtureFund{.code = Code, .yuerate = 5.0, .yinianrate = 60.0});
        // All seven share one leibie value, so they form one category and each counts in the
        // standing table's 7.
        for (FixtureFund& fund : funds)
            fund.leibie = 2;
        insertFunds(database, funds);
    }

    // Members are built before the constructor body runs, so server.url() is already usable there.
    LocalHttpServer server;
    const FundRef fund{Code, QStringLiteral("测试成长混合")};
};

int unitPoints(FundChartWindow& window)
{
    // Counts the points of the first series of the first HoverChartView child, which the tests
    // read as the unit-value line of the selected range; 0 means nothing is drawn.
    const auto series = window.findChildren<HoverChartView*>().constFirst()->chart()->series();
    return int(qobject_cast<QLineSeries*>(series.constFirst())->count());
}

QString labelText(FundChartWindow& window, const char* objectName)
{
    // The object name passed here must match the one the window gives the label.
    return window.findChild<QLabel*>(QString::fromLatin1(objectName))->text();
}

// The cells of the category table's row for the period.
QStringList standingRow(FundChartWindow& window, const QString& period)
{
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("standingTable"));
    QStringList cells;
    // Every row whose first cell is the period adds its cells from column 1 on; with no such row
    // the list is empty.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() != period)
            continue;
        for (int column = 1; column < table->columnCount(); ++column)
            cells.append(table->item(row, column)->text());
    }
    return cells;
}

void click(FundChartWindow& window, const char* objectName)
{
    QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(objectName)), Qt::LeftButton);
}

} // namespace

class FundChartWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheFetchedHistoryAndTheCategory()
    {
        ChartTestContext test;
        test.server.setResponseFor(ScriptPath,
                                   LocalHttpServer::response(200, "OK", fixtureScript(), "application/javascript"));
        FundChartWindow window(test.context, test.fund);
        window.resize(1200, 860);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(labelText(window, "statusLabel").contains(QStringLiteral("已更新")), 10000);
        // 2024-07-03 is the last day in the fixture script.
        QCOMPARE(labelText(window, "statusLabel"), QStringLiteral("净值数据已更新，截至 2024-07-03。"));
        // The download is drawn as soon as it is read and stored meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(
            test.database.query(QStringLiteral("select count(*) from jingzhib where code=?"), {Code}).value(0, 0),
            QVariant(qlonglong(10)), 10000);

        // 1年 reaches back to 2023-06-01, 1月 to 2024-06-03; 全部 holds the fall from 1.2 to 0.8.
        QCOMPARE(unitPoints(window), 9);
        // 1年 is the range the window opens with and draws 9 of the 10 stored points; 1月 keeps 5 of
        // them.
        click(window, "range1m");
        QCOMPARE(unitPoints(window), 5);
        // The return follows accumulated values, from 0.8 on 2024-06-03 to 1.07 on 2024-07-03:
        // 1.07 / 0.8 − 1 = 33.75 %.
        QCOMPARE(labelText(window, "returnValue"), QStringLiteral("33.75%（2024-06-03 至 2024-07-03）"));
        click(window, "rangeAll");
        QCOMPARE(unitPoints(window), 10);
        // The deepest fall over the whole history: 0.8 / 1.2 − 1 = −33.33 %, from the peak of
        // 2023-12-01 to the trough of 2024-06-03.
        QCOMPARE(labelText(window, "drawdownValue"), QStringLiteral("-33.33%（2023-12-01 至 2024-06-03）"));
        // The value axis ticks on round values: a step of 1, 2 or 5 times a power of ten, from a multiple of it.
        const QList<QAbstractAxis*> valueAxes =
            window.findChild<HoverChartView*>(QStringLiteral("valueChart"))->chart()->axes(Qt::Vertical);
        QCOMPARE(valueAxes.size(), 1);
        const auto* valueAxis = qobject_cast<QValueAxis*>(valueAxes.first());
        QVERIFY(valueAxis);
        QCOMPARE(valueAxis->labelFormat(), QStringLiteral("%.4f"));
        // The step between ticks is the span divided by the number of gaps, which is one fewer
        // than the ticks.
        const double step = (valueAxis->max() - valueAxis->min()) / (valueAxis->tickCount() - 1);
        // Divides the step by its power of ten, e.g. 0.05 gives log10 −1.30, floor −2 and mantissa
        // 5. The 1e-9 keeps a step such as 0.1, whose log10 can come out a hair below −1, from
        // flooring to −2 and giving mantissa 10.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) || qFuzzyCompare(mantissa, 5.0),
                 qPrintable(QString::number(step)));
        // The minimum must be a whole number of steps, e.g. 0.75 with step 0.05 is 15 steps.
        const double steps = valueAxis->min() / step;
        QVERIFY2(std::abs(steps - std::round(steps)) < 1e-6, qPrintable(QString::number(valueAxis->min())));
        // The axis must still hold the lowest and highest unit values of the whole history.
        QVERIFY(valueAxis->min() <= 0.8 && valueAxis->max() >= 1.2);

        auto* view = window.findChild<HoverChartView*>(QStringLiteral("valueChart"));
        // hoverAt takes the x coordinate in milliseconds since 1970, here 09:00 local time on
        // 2024-07-02.
        view->hoverAt(qreal(QDateTime(QDate(2024, 7, 2), QTime(9, 0)).toMSecsSinceEpoch()));
        QCOMPARE(view->hoverText(), QStringLiteral("2024-07-02  单位净值 1.0100  累计净值 1.0600"));

        // 7 allocation funds: the fund's one-year rate is the 2nd best, below the 1/4 cut-off (the best).
        QCOMPARE(labelText(window, "standingCaption"), QStringLiteral("配置基金 中的位置"));
        // After the period come the fund's rate, the lower quartile, the median, the upper
        // quartile, the rank and whether the fund is in the top quarter.
        QCOMPARE(standingRow(window, QStringLiteral("近1年")),
                 (QStringList{QStringLiteral("60.00%"), QStringLiteral("25.00%"), QStringLiteral("40.00%"),
                              QStringLiteral("55.00%"), QStringLiteral("2/7"), QStringLiteral("前1/4 ✗")}));

        // The picture is saved to the temporary folder and its path printed, so the window can be
        // looked at by eye; the test only requires that saving succeeds.
        const QString screenshot = QDir::temp().filePath(QStringLiteral("quillmere-fund-chart.png"));
        QVERIFY(window.grab().save(screenshot));
        qInfo("screenshot: %s", qPrintable(screenshot));
    }

    // No fund of the category has a figure for a week: that period's place stays empty instead of a box
    // at 0 %; the year, with figures, has its box from the lower to the upper quartile.
    void aPeriodWithoutFiguresHasNoBox_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("median");
        QTest::newRow("近1周, no figures") << QStringLiteral("近1周") << false << QStringLiteral("—");
        QTest::newRow("近1年") << QStringLiteral("近1年") << true << QStringLiteral("40.00%");
    }
    void aPeriodWithoutFiguresHasNoBox()
    {
        QFETCH(QString, period);
        QFETCH(bool, drawn);
        QFETCH(QString, median);
        // No response is registered for the script; this test reads only the category table and
        // chart.
        ChartTestContext test;
        FundChartWindow window(test.context, test.fund);
        window.resize(1200, 860);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* table = window.findChild<QTableWidget*>(QStringLiteral("standingTable"));
        // The chart's boxes are indexed like the table's rows, so the row found here is also the
        // box to ask for.
        int index = -1;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == period)
                index = row;
        }
        QVERIFY(index >= 0);
        // Index 2 is the median column; a period without figures shows a dash there.
        QCOMPARE(standingRow(window, period).at(2), median);

        auto* chart = window.findChild<QuartileChart*>(QStringLiteral("categoryChart"));
        QVERIFY(chart);
        // boxRect gives no rectangle for a period without figures.
        const std::optional<QRectF> box = chart->boxRect(index);
        QCOMPARE(box.has_value(), drawn);
        if (!drawn)
            return;
        // 25 % to 55 % on an axis from 0 % (the lowest value it must hold) to 60 %, with 6 points to spare at
        // each end: the box spans half the axis.
        QCOMPARE(chart->axisMinimum(), -6.0);
        QCOMPARE(chart->axisMaximum(), 66.0);
        const QImage image = chart->grab().toImage();
        // The median 40 is halfway between 25 and 55, at the box centre. The pixel is taken a
        // quarter of the box height below that, inside the fill and away from the centre.
        const QColor inside = image.pixelColor(box->center().toPoint() + QPoint(0, int(box->height() / 4)));
        QCOMPARE(inside, QColor(0x20, 0x9f, 0xdf));
        // Three pixels below the box's lower edge must not have the fill colour.
        const QColor outside = image.pixelColor(QPointF(box->center().x(), box->bottom() + 3).toPoint());
        QVERIFY(outside != QColor(0x20, 0x9f, 0xdf));
    }

    void aDownloadThatCannotBeStoredIsStillDrawn()
    {
        ChartTestContext test;
        test.server.setResponseFor(ScriptPath,
                                   LocalHttpServer::response(200, "OK", fixtureScript(), "application/javascript"));
        FundChartWindow window(test.context, test.fund);
        window.show();
        // The download is under way; the table it goes to disappears meanwhile.
        QVERIFY(test.database.execScript(QStringLiteral("DROP TABLE jingzhib")));
        QTRY_VERIFY_WITH_TIMEOUT(
            labelText(window, "statusLabel").startsWith(QStringLiteral("不能保存基金 000001 的净值：")), 10000);
        QVERIFY(
            labelText(window, "statusLabel").endsWith(QStringLiteral("图中是刚下载的净值，下次打开时会重新下载。")));
        // The download's 1年 range, 9 points, is drawn although it could not be stored.
        QCOMPARE(unitPoints(window), 9);
    }

    void aDatabaseThatCannotBeOpenedIsNamedInTheWindow()
    {
        ChartTestContext test;
        // The file is removed before the window opens the database.
        QVERIFY(QFile::remove(test.database.path()));
        FundChartWindow window(test.context, test.fund);
        window.show();
        QVERIFY2(labelText(window, "statusLabel").startsWith(QStringLiteral("找不到数据库文件")),
                 qPrintable(labelText(window, "statusLabel")));
        // The error appears in the status label only; nothing goes through the context's prompt.
        QVERIFY(test.prompt.shown.isEmpty());
        QCOMPARE(unitPoints(window), 0);
        // Switching range with nothing loaded still draws no point.
        click(window, "range3y");
        QCOMPARE(unitPoints(window), 0);
    }

    void aBadAnswerKeepsTheStoredHistory_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("message");
        // The fixture script's first 900 bytes end inside Data_netWorthTrend.
        QTest::newRow("cut short") << LocalHttpServer::response(200, "OK", fixtureScript().left(900))
                                   << QStringLiteral("网站的答复不完整：净值数据 Data_netWorthTrend 中途断了。");
        // A 404 is reported with its status, and the stored history is still kept.
        QTest::newRow("unknown fund") << LocalHttpServer::response(404, "Not Found", "<html>404</html>")
                                      << QStringLiteral("不能下载基金 000001 的净值：服务器答复 HTTP 404：网页不存在");
        // A well-formed script whose two arrays are empty.
        QTest::newRow("no history") << LocalHttpServer::response(
                                           200, "OK", "var Data_netWorthTrend = [];var Data_ACWorthTrend = [];")
                                    << QStringLiteral("网站没有基金 000001 的净值数据。");
    }
    void aBadAnswerKeepsTheStoredHistory()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, message);
        ChartTestContext test;
        test.server.setResponseFor(ScriptPath, response);
        // Two points fetched a day ago. That is older than the summary's minute-old download, so
        // the window fetches anew.
        const NetValueHistory stored{{QDate(2024, 7, 1), 1.0, 1.5}, {QDate(2024, 7, 2), 1.01, 1.51}};
        {
            // This Database goes out of scope before the window is created.
            Database db = test.database.open();
            QVERIFY(FundHistoryStore(db).replace(Code, stored, QDateTime::currentDateTime().addDays(-1)));
        }
        FundChartWindow window(test.context, test.fund);
        window.show();
        // The stored points are drawn before the server has answered.
        QCOMPARE(unitPoints(window), 2);
        QTRY_VERIFY_WITH_TIMEOUT(labelText(window, "statusLabel").startsWith(message), 10000);
        QVERIFY(labelText(window, "statusLabel").endsWith(QStringLiteral("图中是以前保存的净值。")));
        // After the bad answer, the drawn history and the stored one both stay as they were.
        QCOMPARE(unitPoints(window), 2);
        Database db = test.database.open();
        QCOMPARE(*FundHistoryStore(db).load(Code), stored);
        click(window, "range3y");
        // 3年 reaches back past both stored points, so both stay drawn.
        QCOMPARE(unitPoints(window), 2);
    }
};

QTEST_MAIN(FundChartWindowTest)
#include "FundChartWindowTest.moc"
