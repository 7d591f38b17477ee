#pragma once

#include "WindowHost.h"

#include <QStringList>

// A window host for tests: records what the windows asked of it and hosts nothing.
class TestWindowHost : public WindowHost
{
public:
    void hostWindow(QWidget*, Placement) override {}
    void closeFormByName(const QString& name) override { closed.append(name); }
    void openForm(const QString& name) override { opened.append(name); }
    void showForm(const QString& name) override { shown.append(name); }
    void reloadForm(const QString& name) override { reloaded.append(name); }
    QWidget* openAnotherForm(const QString& name) override
    {
        openedAnother.append(name);
        return nullptr;
    }

    QStringList closed;
    QStringList opened;
    QStringList shown;
    QStringList openedAnother;
    QStringList reloaded;
};
