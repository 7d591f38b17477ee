#pragma once

#include "WindowHost.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

// A window host for tests: builds windows with the factory it is given, shows them as top-level
// windows and records what it was asked to do.
class TestWindowHost : public WindowHost
{
public:
    using Factory = std::function<QWidget*(const QString& name)>;

    ~TestWindowHost() override { deleteWindows(); }

    void deleteWindows()
    {
        for (const QPointer<QWidget>& window : std::as_const(windows))
            delete window.data();
        windows.clear();
    }

    void hostWindow(QWidget* window, Placement placement) override
    {
        Q_UNUSED(placement);
        window->resize(800, 600);
        window->show();
        windows.append(window);
    }
    void closeFormByName(const QString& name) override { closed.append(name); }
    void openForm(const QString& name) override
    {
        closeFormByName(name);
        openAnotherForm(name);
    }
    void showForm(const QString& name) override { shown.append(name); }
    void reloadForm(const QString& name) override { reloaded.append(name); }
    QWidget* openAnotherForm(const QString& name) override
    {
        opened.append(name);
        QWidget* window = factory ? factory(name) : nullptr;
        if (window)
            hostWindow(window, Placement::Maximised);
        return window;
    }

    Factory factory;
    QList<QPointer<QWidget>> windows;
    QStringList opened;
    QStringList shown;
    QStringList closed;
    QStringList reloaded;
};
