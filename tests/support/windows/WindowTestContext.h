#pragma once

#include "AppContext.h"
#include "RecordingDesktop.h"
#include "ResultGrid.h"
#include "ScriptedPrompt.h"
#include "SessionValues.h"
#include "TestDatabase.h"
#include "TestWindowHost.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QWidget>

// Everything a window is built with, for one smoke test: a fresh program folder and database, a
// scripted prompt, a recording host and desktop.
struct WindowTestContext {
    TestDatabase database;
    ScriptedPrompt prompt;
    SessionValues session;
    TestWindowHost host;
    RecordingDesktop desktop;
    AppContext context{database.settings(), prompt, session, host, desktop};
};

template <typename T>
T* child(QWidget& window, const char* objectName)
{
    return window.findChild<T*>(QString::fromLatin1(objectName));
}

// Presses a mouse button over a data row (1-based) of a grid, in its first column.
inline void pressRow(QTableView* grid, int gridRow, Qt::MouseButton button)
{
    const QRect cell = grid->visualRect(grid->model()->index(gridRow - 1, 1));
    QTest::mousePress(grid->viewport(), button, {}, cell.center());
    QTest::mouseRelease(grid->viewport(), button, {}, cell.center());
}

// The texts and enabled states of the context menu's actions, separators as "-".
inline QStringList menuEntries(QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            entries.append(QStringLiteral("-"));
        else
            entries.append(action->objectName() + QLatin1Char(' ') + action->text() +
                           (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
    }
    return entries;
}

// The texts of one column of a grid, header row first.
inline QStringList gridColumn(const ResultGrid* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->gridRowCount(); ++row)
        texts.append(grid->text(row, column));
    return texts;
}

// The header row of a grid.
inline QStringList gridHeaders(const ResultGrid* grid)
{
    QStringList texts;
    for (int column = 0; column < grid->gridColumnCount(); ++column)
        texts.append(grid->text(0, column));
    return texts;
}
