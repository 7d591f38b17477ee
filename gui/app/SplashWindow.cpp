#include "SplashWindow.h"

#include "FormNames.h"
#include "Look.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPixmap splashPicture(const QSize& size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1d, 0x5f, 0xa8));
    sky.setColorAt(1, QColor(0xe0, 0xff, 0xff));
    painter.fillRect(picture.rect(), sky);
    // A rising line of fund values across the picture.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xff, 0xa5, 0x00), 4));
    const int w = size.width();
    const int h = size.height();
    const QPointF values[] = {{0.05 * w, 0.85 * h}, {0.2 * w, 0.72 * h},  {0.32 * w, 0.78 * h}, {0.47 * w, 0.6 * h},
                              {0.6 * w, 0.64 * h},  {0.75 * w, 0.45 * h}, {0.95 * w, 0.35 * h}};
    painter.drawPolyline(values, int(std::size(values)));
    painter.setPen(Qt::white);
    painter.setFont(QFont(SongTypeface, 30, QFont::Bold));
    painter.drawText(QRect(0, int(0.08 * h), w, int(0.25 * h)), Qt::AlignCenter, QStringLiteral("Quillmere"));
    painter.setFont(QFont(SongTypeface, 14));
    painter.drawText(QRect(0, int(0.3 * h), w, int(0.12 * h)), Qt::AlignCenter, QStringLiteral("基金筛选与管理 v8.7"));
    return picture;
}

} // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_timer(new QTimer(this))
{
    setObjectName(FormName::Splash);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(7470), twipsToPixels(4665));
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(splashPicture(size()));
    image->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image);
    setFocusPolicy(Qt::StrongFocus);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_done)
            return;
        m_done = true;
        emit timedOut();
        close();
    });
    m_timer->start();
}

void SplashWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    dismiss();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        dismiss();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::dismiss()
{
    if (m_done)
        return;
    m_done = true;
    m_timer->stop();
    emit dismissed();
    close();
}
