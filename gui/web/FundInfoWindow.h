#pragma once

#include <QWidget>

struct AppContext;
class BrowserView;
class QLineEdit;
class QPushButton;

// The fund information window "Form15" ("基金信息"): a small browser with reload, back, forward, an
// address box and go. At load it goes to the address the view-profile action left pending (when
// longer than 2 characters) and spends it. After each load the address box shows the page's
// address and the caption the page's title, cut before its first "_" and to 19 characters. It also
// receives every page the program's browsers open in a new window.
class FundInfoWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FundInfoWindow(AppContext& context, QWidget* parent = nullptr);

    BrowserView* browser() const { return m_browser; }

private:
    void go();
    void showCompletedPage(const QVariant& title);

    AppContext& m_context;
    QPushButton* m_reload;
    QPushButton* m_back;
    QPushButton* m_forward;
    QLineEdit* m_address;
    QPushButton* m_go;
    BrowserView* m_browser;
};
