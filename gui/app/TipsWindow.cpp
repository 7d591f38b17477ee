#include "TipsWindow.h"

#include "Database.h"
#include "FormNames.h"
#include "Look.h"
#include "Prompt.h"
#include "SkinWindow.h"
#include "TipsPages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TipsWindow::TipsWindow(const Settings& settings, Prompt& prompt, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_prompt(prompt), m_page(new QPlainTextEdit(this)),
      m_pageCount(new QLabel(this)), m_dontShowAgain(new QCheckBox(QStringLiteral("以后不要再显示"), this)),
      m_next(new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("下一条"), this))
{
    setObjectName(FormName::Tips);
    setWindowTitle(QStringLiteral("用法先知道"));
    setAttribute(Qt::WA_DeleteOnClose);
    applyWindowBackColor(this);
    resize(twipsToPixels(6600), twipsToPixels(3990));

    m_page->setObjectName(QStringLiteral("Text1"));
    m_page->setReadOnly(true);
    QFont pageFont(SongTypeface);
    pageFont.setPointSizeF(10.5);
    m_page->setFont(pageFont);
    auto* total = new QLabel(QStringLiteral("共"), this);
    total->setObjectName(QStringLiteral("Label1"));
    m_pageCount->setObjectName(QStringLiteral("Label2"));
    auto* pages = new QLabel(QStringLiteral("页"), this);
    pages->setObjectName(QStringLiteral("Label3"));
    for (QLabel* label : {total, m_pageCount, pages})
        setLabelColor(label, LabelOrange);
    m_dontShowAgain->setObjectName(QStringLiteral("Check1"));

    m_next->setObjectName(QStringLiteral("Command1"));
    m_next->setDefault(true);
    auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("Command2"));
    connect(m_next, &QPushButton::clicked, this, &TipsWindow::nextPage);
    connect(close, &QPushButton::clicked, this, &TipsWindow::closeTips);

    auto* counter = new QHBoxLayout;
    counter->addStretch();
    counter->addWidget(total);
    counter->addWidget(m_pageCount);
    counter->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_dontShowAgain);
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counter);
    layout->addWidget(m_page, 1);
    layout->addLayout(buttons);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    SkinWindow(this, m_settings.readOnlyFolder());
    showFirstPage();
}

void TipsWindow::showFirstPage()
{
    Database db;
    if (!db.open(m_settings.databasePath(), m_settings.databaseKey))
        return;
    const auto pages = TipsPages::load(db);
    if (!pages || pages->isEmpty())
        return;
    m_pageCount->setText(QString::number(pages->size()));
    m_pageIndex = 0;
    m_page->setPlainText(pages->first());
}

void TipsWindow::nextPage()
{
    ++m_pageIndex;
    Database db;
    if (!db.open(m_settings.databasePath(), m_settings.databaseKey)) {
        m_prompt.notice(db.errorString());
        return;
    }
    const auto pages = TipsPages::load(db);
    if (!pages || pages->isEmpty())
        return;
    if (m_pageIndex < pages->size()) {
        m_page->setPlainText(pages->at(m_pageIndex));
        return;
    }
    leave();
}

void TipsWindow::closeTips()
{
    if (m_dontShowAgain->isChecked()) {
        Database db;
        if (!db.open(m_settings.databasePath(), m_settings.databaseKey) || !TipsPages::skipFromNow(db))
            m_prompt.notice(db.errorString());
    }
    leave();
}

void TipsWindow::leave()
{
    close();
}

void TipsWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain window has no default button of its own, so Enter is passed to it here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_next->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TipsWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window by its frame leaves the tips like the close button does.
    if (!m_left) {
        m_left = true;
        emit finished();
    }
    QWidget::closeEvent(event);
}
