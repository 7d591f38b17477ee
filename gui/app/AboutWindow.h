#pragma once

#include <QWidget>

struct AppContext;

// "关于": the program's name, version and purpose.
class AboutWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AboutWindow(AppContext& context, QWidget* parent = nullptr);
};
