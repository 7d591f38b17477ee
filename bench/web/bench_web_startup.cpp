// Start-up to the main window on the screen, with and without the daily quotes window that the main
// window opens at its load. The web engine starts once per process, so each case measures a cold
// start only when run in a process of its own: --benchmark_filter=without_quotes, then
// --benchmark_filter=with_quotes.
#include "BrowserView.h"
#include "DailyQuotesWindow.h"
#include "MainWindow.h"
#include "PageServer.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompt.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int QuoteRows = 5000;
constexpr int WaitLimitMs = 30000;

// A quotes page about the size of the real one: a table of some thousand funds.
QByteArray quotesPage()
{
    QByteArray page = "<html><head><meta charset=\"utf-8\"><title>基金净值_行情</title></head><body><table>";
    for (int row = 0; row < QuoteRows; ++row)
        page += "<tr><td>" + QByteArray::number(100000 + row) + "</td><td>基金" + QByteArray::number(row) +
                "</td><td>1.2345</td><td>1.2000</td><td>0.53%</td></tr>";
    return page + "</table></body></html>";
}

// Notes when a widget is first painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void startUp(benchmark::State& state, bool withQuotes)
{
    TestDatabase database;
    PageServer server;
    if (!database.isValid() || !server.start()) {
        state.SkipWithError("no database copy or no page server");
        return;
    }
    server.setPage(QStringLiteral("/fund.html"), quotesPage());
    database.exec(QStringLiteral("UPDATE banben SET rihqurl = ?"),
                  {server.url(QStringLiteral("/fund.html")).toString()});
    FormCatalog forms;
    if (withQuotes)
        forms.insert(QStringLiteral("Form14"),
                     [](AppContext& context, const FundRef&) { return new DailyQuotesWindow(context); });

    for (auto _ : state) {
        ScriptedPrompt prompt;
        SessionValues session;
        RecordingDesktop desktop;
        QElapsedTimer timer;
        timer.start();
        MainWindow window(database.settings(), prompt, session, desktop, forms);
        PaintWatch paint;
        window.installEventFilter(&paint);
        window.load();
        QTest::qWaitFor([&] { return paint.painted; }, WaitLimitMs);
        const double shown = elapsedMs(timer);

        // An event posted as the window appears stands for the user's first click.
        double answered = 0;
        QTimer::singleShot(0, [&] { answered = elapsedMs(timer); });
        QTest::qWaitFor([&] { return answered > 0; }, WaitLimitMs);

        double pageLoaded = 0;
        if (withQuotes) {
            auto* quotes = window.findChild<DailyQuotesWindow*>(QStringLiteral("Form14"));
            QTest::qWaitFor([&] { return quotes && quotes->browser(); }, WaitLimitMs);
            if (quotes && quotes->browser()) {
                QObject::connect(quotes->browser(), &BrowserView::documentCompleted,
                                 [&] { pageLoaded = elapsedMs(timer); });
                QTest::qWaitFor([&] { return pageLoaded > 0; }, WaitLimitMs);
            }
        }
        state.SetIterationTime(shown / 1000);
        state.counters["shown_ms"] = shown;
        state.counters["answered_ms"] = answered;
        state.counters["quotes_page_ms"] = pageLoaded;
    }
}

BENCHMARK_CAPTURE(startUp, without_quotes, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startUp, with_quotes, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
