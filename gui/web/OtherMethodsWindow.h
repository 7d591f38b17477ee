#pragma once

#include <QWidget>

struct AppContext;
class BrowserView;
class QComboBox;
class QLabel;
class QPushButton;

// The other screening methods window "Form17" ("其他筛选法"): a list of the methods in
// shaijijinurl ("rowid, three blanks, name") and a browser showing the chosen method's page. The
// first method is shown at load; an address typed into the list box is shown as typed.
class OtherMethodsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit OtherMethodsWindow(AppContext& context, QWidget* parent = nullptr);

    BrowserView* browser() const { return m_browser; }

private:
    void showChosenMethod();

    AppContext& m_context;
    QLabel* m_label;
    QComboBox* m_methods;
    QPushButton* m_show;
    BrowserView* m_browser;
};
