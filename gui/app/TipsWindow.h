#pragma once

#include "Settings.h"

#include <QStringList>
#include <QWidget>

class Prompt;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "用法先知道": pages through the usage tips before the splash. Emits finished() when the user
// leaves the tips; the window closes itself then.
class TipsWindow : public QWidget
{
    Q_OBJECT

public:
    TipsWindow(const Settings& settings, Prompt& prompt, QWidget* parent = nullptr);

    int pageIndex() const { return m_pageIndex; }

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter turns the page, as the default button "下一条" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFirstPage();
    void nextPage();
    void closeTips();
    void leave();

    Settings m_settings;
    Prompt& m_prompt;
    int m_pageIndex = 0;
    bool m_left = false;
    QPlainTextEdit* m_page;
    QLabel* m_pageCount;
    QCheckBox* m_dontShowAgain;
    QPushButton* m_next;
};
