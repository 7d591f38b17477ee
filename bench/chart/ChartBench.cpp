// The cost of the net-value chart: reading and storing a ten-year daily history and drawing the window's
// chart with it, against only parsing the same text and drawing the same points in a bare chart view.
#include "AppContext.h"
#include "FundChartWindow.h"
#include "FundHistoryStore.h"
#include "HoverChartView.h"
#include "NetValueScript.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"
#include "TestWindowHost.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineSeries>
#include <QValueAxis>

#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const QString Code = QStringLiteral("000001");
constexpr int TradingDays = 2500;
const QSize ChartSize(1000, 500);
// The window size that gives its value chart ChartSize.
const QSize WindowSize(1386, 917);

// Ten years of weekdays in the site's shape, a payout every year.
const QByteArray& tenYearScript()
{
    static const QByteArray script = [] {
        QByteArray units;
        QByteArray accumulated;
        QDate day(2014, 7, 1);
        double unit = 1.0;
        double payouts = 0.0;
        for (int i = 0; i < TradingDays; ++i) {
            while (day.dayOfWeek() > 5)
                day = day.addDays(1);
            const qint64 moment = QDateTime(day, QTime(0, 0), QTimeZone(8 * 3600)).toMSecsSinceEpoch();
            const double change = 0.012 * std::sin(i * 0.7) + 0.0004;
            unit *= 1.0 + change;
            QByteArray money;
            if (i % 250 == 249) {
                unit -= 0.05;
                payouts += 0.05;
                money = "分红：每份派现金0.0500元";
            }
            units += (i ? "," : "") + QByteArray("{\"x\":") + QByteArray::number(moment) +
                     ",\"y\":" + QByteArray::number(unit, 'f', 4) +
                     ",\"equityReturn\":" + QByteArray::number(change * 100, 'f', 2) + ",\"unitMoney\":\"" + money +
                     "\"}";
            accumulated += (i ? "," : "") + QByteArray("[") + QByteArray::number(moment) + "," +
                           QByteArray::number(unit + payouts, 'f', 4) + "]";
            day = day.addDays(1);
        }
        return "var fS_name = \"测试成长混合\";var fS_code = \"000001\";var Data_netWorthTrend = [" + units +
               "];/*累计净值走势*/var Data_ACWorthTrend = [" + accumulated + "];var Data_grandTotal = [];";
    }();
    return script;
}

// The array text assigned to a variable, found the plain way.
QByteArray arrayOf(const QByteArray& script, const QByteArray& variable)
{
    const qsizetype start = script.indexOf('[', script.indexOf(variable));
    return script.mid(start, script.indexOf("];", start) - start + 1);
}

void ChartWindow(benchmark::State& state)
{
    TestDatabase fixture;
    fixture.exec(QStringLiteral("insert into newguizongb (code, name, yinianrate, leibie, fengbi) values (?,?,?,2,2)"),
                 {Code, QStringLiteral("测试成长混合"), 12.5});
    ScriptedPrompt prompt;
    SessionValues session{Code, QStringLiteral("测试成长混合")};
    TestWindowHost host;
    RecordingDesktop desktop;
    AppContext context{fixture.settings(), prompt, session, host, desktop};
    for (auto _ : state) {
        // The fund's history is downloaded for the first time: nothing of it is stored yet.
        state.PauseTiming();
        fixture.exec(QStringLiteral("delete from jingzhib"));
        state.ResumeTiming();
        NetValueScript reader;
        const auto history = reader.read(tenYearScript(), Code);
        Database db = fixture.open();
        FundHistoryStore(db).replace(Code, *history, QDateTime::currentDateTime());
        db.close();
        // The window draws the stored history, laid out once at its final size.
        FundChartWindow window(context);
        window.setRange(ChartRange::All);
        window.resize(WindowSize);
        window.show();
        auto* view = window.findChild<HoverChartView*>();
        benchmark::DoNotOptimize(view->grab());
        if (view->size() != ChartSize)
            state.SkipWithError(qPrintable(
                QStringLiteral("the window drew its chart at %1x%2").arg(view->width()).arg(view->height())));
    }
    state.SetItemsProcessed(state.iterations() * TradingDays);
}

// The steps of ChartWindow one by one, to see where its time goes.
void ChartParse(benchmark::State& state)
{
    for (auto _ : state) {
        NetValueScript reader;
        benchmark::DoNotOptimize(reader.read(tenYearScript(), Code));
    }
}

// replacing:0 stores a history for the first time, replacing:1 over the copy of an earlier download.
void ChartStore(benchmark::State& state)
{
    TestDatabase fixture;
    const NetValueHistory history = *NetValueScript().read(tenYearScript(), Code);
    Database db = fixture.open();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            state.PauseTiming();
            db.exec(QStringLiteral("delete from jingzhib"));
            state.ResumeTiming();
        }
        FundHistoryStore(db).replace(Code, history, QDateTime::currentDateTime());
    }
}

void ChartLoad(benchmark::State& state)
{
    TestDatabase fixture;
    Database db = fixture.open();
    FundHistoryStore(db).replace(Code, *NetValueScript().read(tenYearScript(), Code), QDateTime::currentDateTime());
    for (auto _ : state)
        benchmark::DoNotOptimize(FundHistoryStore(db).load(Code));
}

void BareChartView(benchmark::State& state)
{
    for (auto _ : state) {
        const QJsonArray units = QJsonDocument::fromJson(arrayOf(tenYearScript(), "Data_netWorthTrend")).array();
        const QJsonArray accumulated = QJsonDocument::fromJson(arrayOf(tenYearScript(), "Data_ACWorthTrend")).array();
        QList<QPointF> unitPoints;
        QList<QPointF> accumulatedPoints;
        unitPoints.reserve(units.size());
        accumulatedPoints.reserve(accumulated.size());
        for (const QJsonValue& point : units)
            unitPoints.append(QPointF(point[QLatin1String("x")].toDouble(), point[QLatin1String("y")].toDouble()));
        for (const QJsonValue& pair : accumulated)
            accumulatedPoints.append(QPointF(pair[0].toDouble(), pair[1].toDouble()));

        auto* chart = new QChart;
        auto* unitSeries = new QLineSeries;
        auto* accumulatedSeries = new QLineSeries;
        unitSeries->replace(unitPoints);
        accumulatedSeries->replace(accumulatedPoints);
        chart->addSeries(unitSeries);
        chart->addSeries(accumulatedSeries);
        auto* dates = new QDateTimeAxis;
        auto* values = new QValueAxis;
        chart->addAxis(dates, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        for (QLineSeries* series : {unitSeries, accumulatedSeries}) {
            series->attachAxis(dates);
            series->attachAxis(values);
        }
        QChartView view(chart);
        view.resize(ChartSize);
        benchmark::DoNotOptimize(view.grab());
    }
    state.SetItemsProcessed(state.iterations() * TradingDays);
}

} // namespace

BENCHMARK(ChartWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BareChartView)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartStore)->Unit(benchmark::kMillisecond)->ArgName("replacing")->Arg(0)->Arg(1);
BENCHMARK(ChartLoad)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
