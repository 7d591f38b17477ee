#pragma once

#include <QString>

class QWidget;

// The main window as the working windows see it: it hosts them inside its working area and
// opens windows by their names, so a window can open another without knowing its class.
class WindowHost
{
public:
    enum class Placement { Maximised, Normal, NormalCentred };

    virtual ~WindowHost() = default;

    // Shows the window inside the main window; the host takes ownership.
    virtual void hostWindow(QWidget* window, Placement placement) = 0;
    // Closes every open window, hosted or top-level, whose objectName equals the name exactly.
    virtual void closeFormByName(const QString& name) = 0;
    // Closes any open window of that name, then builds and shows a fresh one.
    virtual void openForm(const QString& name) = 0;
    // Brings an open window of that name to the front, keeping its state; opens one when none is open.
    virtual void showForm(const QString& name) = 0;
    // Has every open list window of that name (a ListWindow) read its list again.
    virtual void reloadForm(const QString& name) = 0;
    // Builds and shows one more window of that name, leaving open ones alone. Returns it (or null
    // when no window of that name is known).
    virtual QWidget* openAnotherForm(const QString& name) = 0;
};

// Closes a working window, together with the sub-window that hosts it.
void closeHostedWindow(QWidget* window);
