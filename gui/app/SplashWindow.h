#pragma once

#include <QWidget>

class QTimer;

// "frmSplash": one picture for a second, then timedOut() opens the main window. A key press or a
// click on the picture emits dismissed() instead, and the program ends without a main window.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SplashWindow(QWidget* parent = nullptr);

signals:
    void timedOut();
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss();

    QTimer* m_timer;
    bool m_done = false;
};
