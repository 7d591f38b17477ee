#pragma once

#include "WindowHost.h"

#include <QStringList>
#include <QWidget>

// A window host for tests: records which windows were asked for and keeps hosted windows alive.
class FakeWindowHost : public WindowHost
{
public:
    ~FakeWindowHost() override { qDeleteAll(hosted); }

    void hostWindow(QWidget* window, Placement) override { hosted.append(window); }
    void closeFormByName(const QString& name) override { closed.append(name); }
    void openForm(const QString& name) override { opened.append(name); }
    void showForm(const QString& name) override { shown.append(name); }
    void reloadForm(const QString& name) override { reloaded.append(name); }
    QWidget* openAnotherForm(const QString& name) override
    {
        opened.append(name);
        return nullptr;
    }

    QList<QWidget*> hosted;
    QStringList closed;
    QStringList opened;
    QStringList shown;
    QStringList reloaded;
};
