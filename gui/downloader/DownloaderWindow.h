#pragma once

#include "DownloadRun.h"

#include <QWidget>

class Desktop;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Dravenor's only window "Form1": the progress line, the start button, a progress bar and the link
// to a newer downloader. Its timer starts the first run by itself a tenth of a second after it shows.
class DownloaderWindow : public QWidget
{
    Q_OBJECT

public:
    DownloaderWindow(const Settings& settings, Prompt& prompt, Desktop& desktop, QWidget* parent = nullptr);

    DownloadRun* run() const { return m_run; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProgressText(const QString& text);
    void layOutControls();
    void startRun();
    void runFinished(int total, DownloadRun::Outcome outcome);

    Prompt& m_prompt;
    Desktop& m_desktop;
    QUrl m_newerDownloaderPage;
    DownloadRun* m_run;
    QLabel* m_progressText;
    QPushButton* m_start;
    QProgressBar* m_progressBar;
    QLabel* m_newerLink;
    QTimer* m_firstRun;
    bool m_closeAfterRun = false;
};
