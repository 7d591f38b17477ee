#pragma once

class QMenu;
class QWidget;
struct AppContext;

// The context menu "kuaimenu" of the screening windows' grids: view the picked fund's profile, add it to
// the watch list or the purchased funds, and "刷新", which replaces
// the window by a freshly loaded one. The menu is a child of the window.
QMenu* createFundContextMenu(AppContext& context, QWidget* window);
