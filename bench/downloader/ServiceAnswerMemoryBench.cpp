// The memory a ranking service answer takes on its way in, as the backtest's range fetch and Dravenor's
// service run both take it: fetched from a server on 127.0.0.1 (PageFetcher) and read into funds
// (readServiceRangePage). The answer is a valid one of 3,000 funds padded to just under the fetcher's cap in
// one of the ways a script may legally grow: blanks between the records, empty fields behind the last
// record, many more records, many records as short as a fund's can be, or a long text under a key the
// reader passes over.
//
// fetchAndRead: one answer; the rise of the process's resident memory at its peak over what it held before,
// during the fetch and during the reading, as multiples of the answer's size (fetch_x, read_x).
// fetchRange: one date range fetched whole by RangeFetcher, its six type lists each answered with the padded
// answer, so six such answers arrive at once; the peak rise as a multiple of one answer and of all six.
//
// The server runs in a child process (this program started with --serve FILE), so that its copy of the
// answer and its socket buffers are not counted. Run each case alone for figures that do not carry memory
// over from the case before (--benchmark_filter='fetchAndRead/padding:2/'). Linux only: the peak is reset
// through /proc.

#include "LocalHttpServer.h"
#include "PageFetcher.h"
#include "RangeFetcher.h"
#include "ServiceAnswers.h"
#include "ServiceLists.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr qsizetype AnswerBytes = qsizetype(15.9 * 1024 * 1024);
constexpr int Funds = 3000;

enum class Padding { Blanks, EmptyFields, Records, ShortestRecords, SkippedText };

QByteArray paddedAnswer(Padding padding)
{
    QStringList records;
    for (int number = 1; number <= Funds; ++number)
        records.append(ServiceAnswers::record(number));
    const qsizetype unpadded = ServiceAnswers::answer(records).size();
    const qsizetype room = AnswerBytes - unpadded - 64;
    switch (padding) {
    case Padding::Blanks: {
        QByteArray answer = ServiceAnswers::answer(records);
        // Blanks after every comma between the records.
        answer.replace("\",\"", "\"," + QByteArray(room / Funds, ' ') + '"');
        return answer;
    }
    case Padding::EmptyFields:
        records.last() += QString(room, QLatin1Char(','));
        return ServiceAnswers::answer(records);
    case Padding::Records: {
        qsizetype added = 0;
        for (int number = Funds + 1; added < room; ++number) {
            records.append(ServiceAnswers::record(number));
            added += records.constLast().toUtf8().size() + 3;
        }
        return ServiceAnswers::answer(records);
    }
    case Padding::ShortestRecords: {
        // The least a record can hold and still be a fund: a code, a name and fields 2 to 18 empty.
        const QString empty(17, QLatin1Char(','));
        qsizetype added = 0;
        for (int number = Funds + 1; added < room; ++number) {
            records.append(QString::number(number) + QStringLiteral(",a") + empty);
            added += records.constLast().size() + 3;
        }
        return ServiceAnswers::answer(records);
    }
    case Padding::SkippedText: {
        QByteArray answer = ServiceAnswers::answer(records);
        answer.replace("allRecords:", "note:\"" + QByteArray(room, 'x') + "\",allRecords:");
        return answer;
    }
    }
    return {};
}

// Resident and peak resident memory in megabytes, from /proc/self/status.
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Hands the memory freed so far back to the system, so that the resident memory before a fetch is what
// the process still holds, and sets the peak to it.
bool resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// This program started with --serve, answering every request with the answer.
class AnswerServer
{
public:
    explicit AnswerServer(const QByteArray& answer)
    {
        const QString file = m_folder.filePath(QStringLiteral("answer.js"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(answer) != answer.size())
            return;
        out.close();
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), file});
        if (m_process.waitForReadyRead(30000))
            m_url = QUrl(QString::fromLatin1(m_process.readLine().trimmed()));
    }
    ~AnswerServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Empty when the server could not be started.
    QUrl url() const { return m_url; }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QUrl m_url;
};

// Whether the server started; the case is skipped when it did not.
bool started(benchmark::State& state, const AnswerServer& server)
{
    if (server.url().isEmpty())
        state.SkipWithError("the server did not start");
    return !server.url().isEmpty();
}

double megabytesOf(const QByteArray& bytes)
{
    return double(bytes.size()) / (1024.0 * 1024.0);
}

void fetchAndRead(benchmark::State& state)
{
    const QByteArray answer = paddedAnswer(Padding(state.range(0)));
    const AnswerServer server(answer);
    if (!started(state, server))
        return;

    double fetchRise = 0;
    double readRise = 0;
    int funds = 0;
    for (auto _ : state) {
        if (!resetPeak()) {
            state.SkipWithError("the peak cannot be reset");
            return;
        }
        const double before = statusMegabytes("VmRSS:");
        PageFetcher fetcher;
        fetcher.setExpectedContent(QStringLiteral("排行服务的答复"));
        QEventLoop loop;
        FetchedPage page;
        QObject::connect(&fetcher, &PageFetcher::finished, &loop, [&](const FetchedPage& fetched) {
            page = fetched;
            loop.quit();
        });
        fetcher.fetch(server.url().resolved(QUrl(QStringLiteral("/data/rankhandler.aspx"))));
        loop.exec();
        if (!page.error.isEmpty()) {
            state.SkipWithError(qPrintable(page.error));
            return;
        }
        fetchRise = std::max(fetchRise, statusMegabytes("VmHWM:") - before);
        // The reading's peak counts from the same start: the body it reads is held meanwhile.
        resetPeak();
        funds = int(readServiceRangePage(page.body, page.contentType).funds.size());
        readRise = std::max(readRise, statusMegabytes("VmHWM:") - before);
    }
    state.counters["answer_MB"] = megabytesOf(answer);
    state.counters["fetch_x"] = fetchRise / megabytesOf(answer);
    state.counters["read_x"] = readRise / megabytesOf(answer);
    state.counters["funds"] = funds;
}

// One range fetched whole, its six type lists each answered with the padded answer: six answers arrive at
// once and the range's funds are held until the last list is read.
void fetchRange(benchmark::State& state)
{
    const QByteArray answer = paddedAnswer(Padding(state.range(0)));
    const AnswerServer server(answer);
    if (!started(state, server))
        return;
    double rise = 0;
    for (auto _ : state) {
        TestDatabase database;
        Database db = database.open();
        RangeStore store(db);
        resetPeak();
        const double before = statusMegabytes("VmRSS:");
        {
            RangeFetcher fetcher(server.url(), store);
            QSignalSpy finished(&fetcher, &RangeFetcher::finished);
            fetcher.start({DateRange{QDate(2024, 1, 2), QDate(2024, 6, 28)}});
            if (!finished.wait(120000) || !finished.constFirst().constFirst().toString().isEmpty()) {
                state.SkipWithError("the fetch failed");
                return;
            }
        }
        rise = std::max(rise, statusMegabytes("VmHWM:") - before);
    }
    state.counters["answer_MB"] = megabytesOf(answer);
    state.counters["peak_rise_MB"] = rise;
    state.counters["x_one_answer"] = rise / megabytesOf(answer);
    state.counters["x_six_answers"] = rise / (6 * megabytesOf(answer));
}

// The child: answers every request with the file, prints its address, and runs until it is killed.
int serve(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    LocalHttpServer server(LocalHttpServer::response(200, "OK", in.readAll(), "text/html; charset=utf-8"));
    QTextStream(stdout) << server.url().toString() << Qt::endl;
    return QCoreApplication::exec();
}

// One case for each way of padding the answer.
void everyPadding(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("padding");
    for (Padding padding :
         {Padding::Blanks, Padding::EmptyFields, Padding::Records, Padding::ShortestRecords, Padding::SkippedText})
        benchmark->Arg(int(padding));
}

} // namespace

BENCHMARK(fetchAndRead)->Apply(everyPadding)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK(fetchRange)->Apply(everyPadding)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0)
        return serve(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
