#pragma once

#include "FundRef.h"
#include "WindowHost.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

// A window host for tests: records what the windows asked of it, with the fund of each request, and
// builds windows only with the factory it is given (none by default), showing them as top-level windows.
class TestWindowHost : public WindowHost
{
public:
    using Factory = std::function<QWidget*(const QString& name, const FundRef& fund)>;

    ~TestWindowHost() override { deleteWindows(); }

    void deleteWindows()
    {
        for (const QPointer<QWidget>& window : std::as_const(windows))
            delete window.data();
        windows.clear();
    }

    void hostWindow(QWidget* window, Placement) override
    {
        window->resize(800, 600);
        window->show();
        windows.append(window);
    }
    void closeFormByName(const QString& name) override { closed.append(name); }
    void openForm(const QString& name, const FundRef& fund) override
    {
        closeFormByName(name);
        openAnotherForm(name, fund);
    }
    void showForm(const QString& name, const FundRef& fund) override
    {
        shown.append(name);
        shownFunds.append(fund);
    }
    void reloadForm(const QString& name, const FundRef& added) override
    {
        reloaded.append(name);
        reloadedFunds.append(added);
    }
    QWidget* openAnotherForm(const QString& name, const FundRef& fund) override
    {
        opened.append(name);
        openedFunds.append(fund);
        QWidget* window = factory ? factory(name, fund) : nullptr;
        if (window)
            hostWindow(window, Placement::Maximised);
        return window;
    }

    Factory factory;
    QList<QPointer<QWidget>> windows;
    QStringList opened; // by openForm and openAnotherForm
    QList<FundRef> openedFunds;
    QStringList shown;
    QList<FundRef> shownFunds;
    QStringList closed;
    QStringList reloaded;
    QList<FundRef> reloadedFunds;
};
