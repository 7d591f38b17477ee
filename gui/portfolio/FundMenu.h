#pragma once

#include "FundRef.h"
#include "ResultGrid.h"

#include <QList>
#include <QMenu>

struct AppContext;

// The context menu "kuaimenu" of a window's fund grids: the one place that builds the entries acting on a
// fund. A window describes which fund entries its grids offer and in which order, and adds the commands
// that only it has ("刷新", the purchased funds' own commands) to the menu it gets. A right click on a row
// of a served grid picks that row's fund for the entries; each served grid also gets "查看净值走势" as its
// last entry, after its own entries such as the export.
class FundMenu : public QMenu
{
    Q_OBJECT

public:
    enum class Entry {
        ViewProfile,    // "查看基金概况"
        AddToWatchList, // "加入自选基金"
        AddToPurchases, // "加入已购基金"
        Separator,
    };
    // Where a window's own entry goes: before the fund entries or after every entry so far.
    enum class Place { BeforeFundEntries, AtEnd };

    // The menu is a child of the window.
    FundMenu(AppContext& context, const QList<Entry>& entries, QWidget* window);

    // Makes this the context menu of the grid, which reads the fund of a row from `columns`. Served after
    // the grid's own entries (the export) are added, so that "查看净值走势" comes last.
    void serve(ResultGrid* grid, PickColumns columns = {});
    // The fund of the row last picked in a served grid.
    FundRef fund() const { return m_fund; }

    // A command of the window's own, named `objectName`.
    QAction* addWindowEntry(const char* objectName, const QString& caption, Place place = Place::AtEnd);
    void addWindowSeparator(Place place = Place::AtEnd);
    // "刷新" at the end: replaces the window by a freshly loaded one of the same name.
    void addReopenEntry();

private:
    void place(QAction* action, Place place);

    AppContext& m_context;
    QWidget* m_window;
    QAction* m_firstFundEntry = nullptr;
    FundRef m_fund;
};

// The fund entries of the screening and holdings grids, before their "刷新".
inline const QList<FundMenu::Entry> ScreeningFundEntries{FundMenu::Entry::ViewProfile, FundMenu::Entry::AddToWatchList,
                                                         FundMenu::Entry::AddToPurchases};
