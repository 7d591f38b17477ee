/*
 * Builds the downloader's single window, lays it out from fixed twip measures and drives one
 * DownloadRun through it. A single-shot timer or the start button calls startRun. The run's
 * signals update the label and the bar, and its finished signal ends in runFinished, which reports
 * the outcome through the prompt. The window closes unless the run failed. Closing while a run is
 * under way cancels it first and defers the close until the run reports back, with m_closeAfterRun
 * as the flag between the two.
 */
#include "DownloaderWindow.h"

#include "Desktop.h"
#include "Look.h"
#include "Prompt.h"
#include "RankingSource.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The form's own layout, in twips: Label1 over the progress bar and the start button, the link below.
constexpr int FormWidth = 4200;
constexpr int FormHeight = 1455;
constexpr int LabelTop = 120;
constexpr int ControlsTop = 480;
constexpr int LinkTop = 1080;

// One flag turns bold, italic and underline on together; only the link label passes true.
QFont songFont(bool link)
{
    QFont font(SongTypeface, 12);
    font.setBold(link);
    font.setItalic(link);
    font.setUnderline(link);
    return font;
}

} // namespace

// The newer downloader's page is resolved against the update server's address; the leading "/"
// replaces that address's path, keeping its scheme, host and port.
DownloaderWindow::DownloaderWindow(const Settings& settings, Prompt& prompt, Desktop& desktop, QWidget* parent)
    : QWidget(parent), m_prompt(prompt), m_desktop(desktop),
      m_newerDownloaderPage(settings.updateServerUrl.resolved(QUrl(QStringLiteral("/dravenor.html")))),
      m_run(new DownloadRun(settings, prompt, this)), m_progressText(new QLabel(QStringLiteral("下载进度 。"), this)),
      m_start(new QPushButton(QStringLiteral("开始下载"), this)), m_progressBar(new QProgressBar(this)),
      m_newerLink(new QLabel(QStringLiteral("下载新的基金评级汇总数据下载器"), this)), m_firstRun(new QTimer(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("基金评级汇总数据下载器(V1.0)"));
    applyWindowBackColor(this);

    m_progressText->setObjectName(QStringLiteral("Label1"));
    m_progressText->setFont(songFont(false));
    setLabelColor(m_progressText, Qt::red);
    m_progressText->setWordWrap(true);
    m_progressText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_start->setObjectName(QStringLiteral("Command1"));
    connect(m_start, &QPushButton::clicked, this, &DownloaderWindow::startRun);

    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 1 at value 0 draws an empty bar until the run reports its first count.
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);

    m_newerLink->setObjectName(QStringLiteral("Label6"));
    m_newerLink->setFont(songFont(true));
    setLabelColor(m_newerLink, Qt::darkGreen);
    m_newerLink->setCursor(Qt::PointingHandCursor);
    // eventFilter turns a left click on this label into opening the page.
    m_newerLink->installEventFilter(this);
    layOutControls();

    m_firstRun->setObjectName(QStringLiteral("Timer1"));
    m_firstRun->setSingleShot(true);
    m_firstRun->setInterval(100);
    connect(m_firstRun, &QTimer::timeout, this, &DownloaderWindow::startRun);
    m_firstRun->start();

    connect(m_run, &DownloadRun::progressText, this, &DownloaderWindow::showProgressText);
    connect(m_run, &DownloadRun::progressValue, this, [this](int done, int total) {
        // A total of 0 makes the range 0 to 0, which Qt draws as a busy indicator.
        m_progressBar->setRange(0, total);
        m_progressBar->setValue(done);
    });
    connect(m_run, &DownloadRun::finished, this, &DownloaderWindow::runFinished);
}

void DownloaderWindow::showProgressText(const QString& text)
{
    m_progressText->setText(text);
    layOutControls();
}

void DownloaderWindow::layOutControls()
{
    // Label1 wraps, and the window grows downwards by what the text needs beyond the one line the form
    // leaves above the progress bar, so that no progress text or fund name is ever cut off.
    const int labelWidth = twipsToPixels(3975);
    // The one line of text the form allows: the 360 twips between the label's top and the
    // controls' top, less one pixel.
    const int lineSpace = twipsToPixels(ControlsTop - LabelTop) - 1;
    // Example: when the wrapped text needs 25 pixels more than lineSpace, grown is 25, and the
    // bar, the button, the link and the window's height all move down by 25; text that fits gives
    // 0.
    const int grown = std::max(0, m_progressText->heightForWidth(labelWidth) - lineSpace);
    m_progressText->setGeometry(twipsToPixels(120), twipsToPixels(LabelTop), labelWidth, lineSpace + grown);
    const int controlsTop = twipsToPixels(ControlsTop) + grown;
    m_progressBar->setGeometry(twipsToPixels(120), controlsTop, twipsToPixels(2160), twipsToPixels(375));
    m_start->setGeometry(twipsToPixels(2400), controlsTop, twipsToPixels(1455), twipsToPixels(375));
    m_newerLink->setGeometry(twipsToPixels(120), twipsToPixels(LinkTop) + grown, twipsToPixels(4095),
                             twipsToPixels(255));
    // A fixed size: the user cannot resize the window, and only the progress text changes its
    // height.
    setFixedSize(twipsToPixels(FormWidth), twipsToPixels(FormHeight) + grown);
}

void DownloaderWindow::startRun()
{
    // Stopping the timer keeps a click made before it fires from being followed by a second start.
    m_firstRun->stop();
    if (m_run->isRunning())
        return;
    m_start->setEnabled(false);
    m_run->start();
}

void DownloaderWindow::runFinished(int total, DownloadRun::Outcome outcome)
{
    m_start->setEnabled(true);
    m_progressBar->setRange(0, 1);
    // The bar ends full only on success; failure and cancel leave it empty.
    m_progressBar->setValue(outcome == DownloadRun::Outcome::Succeeded ? 1 : 0);
    // This branch also serves the close deferred by closeEvent: the run has stopped by now, so
    // close() is accepted there.
    if (outcome == DownloadRun::Outcome::Cancelled || m_closeAfterRun) {
        // A write that failed while the run was being stopped is still worth knowing about on the way out.
        if (!m_run->failureMessage().isEmpty())
            m_prompt.notice(m_run->failureMessage());
        close();
        return;
    }
    if (outcome == DownloadRun::Outcome::Succeeded) {
        QString report = QStringLiteral("基金评级汇总数据更新完成，更新基金数量：%1").arg(total) +
                         QStringLiteral("\n数据来源：") + m_run->source()->name();
        if (!m_run->closedEndUpdated())
            report += QStringLiteral("\n封闭式基金排行网页没有下载成功，封闭式基金仍是上次的数据。");
        m_prompt.notice(report);
        close();
        return;
    }
    // On failure the window stays open with the start button enabled again, so the user can start
    // another run.
    showProgressText(QStringLiteral("基金评级汇总数据更新失败，原有的数据没有改变。"));
    // One run, one report: why it failed goes into the same box.
    QString report = QStringLiteral("基金评级汇总数据更新失败。");
    if (!m_run->failureMessage().isEmpty())
        report += QLatin1Char('\n') + m_run->failureMessage();
    m_prompt.notice(report);
}

void DownloaderWindow::closeEvent(QCloseEvent* event)
{
    // A run stopped half-way keeps nothing of itself; the window closes once it has rolled back.
    if (m_run->isRunning()) {
        m_closeAfterRun = true;
        m_run->cancel();
        // Cancel may stop the run at once; if it does not, this close is refused and runFinished
        // closes the window once the run reports its end.
        if (m_run->isRunning()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool DownloaderWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the link is consumed; every other event goes on to the default
    // handling.
    if (watched == m_newerLink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_desktop.openUrl(m_newerDownloaderPage);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
