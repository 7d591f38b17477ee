#pragma once

#include "FundRef.h"

#include <QString>

class QWidget;

// The fund argument of a window that is not opened for a fund.
inline const FundRef NoFund;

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
    // The fund argument of the calls below is the fund the window is opened for (the chart's fund; the
    // purchased funds opened for a fund rather than from the menu); NoFund for every other window.
    // Closes any open window of that name, then builds and shows a fresh one.
    virtual void openForm(const QString& name, const FundRef& fund) = 0;
    // Brings an open window of that name to the front, keeping its state; opens one when none is open.
    virtual void showForm(const QString& name, const FundRef& fund) = 0;
    // Has every open list window of that name (a ListWindow) show the fund just added to its list.
    virtual void reloadForm(const QString& name, const FundRef& added) = 0;
    // Builds and shows one more window of that name, leaving open ones alone. Returns it (or null
    // when no window of that name is known).
    virtual QWidget* openAnotherForm(const QString& name, const FundRef& fund) = 0;
};
