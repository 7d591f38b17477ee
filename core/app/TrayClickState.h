#pragma once

// What a click on the tray icon, or the tray menu's "显示", does to the main window. Kept apart from
// the icon so that the rules can be checked without a desktop.

// The main window as the tray sees it. A window hidden while minimised is both hidden and minimised.
struct TrayWindowCondition {
    bool visible = true;
    bool minimised = false;
    bool maximised = false;
};

// What the tray asks of the main window.
enum class TrayWindowAction {
    None,
    Hide,
    // Back from minimised to the last state other than minimised, on screen.
    ShowLastState,
    ShowMaximised,
    // From maximised to the normal size.
    RestoreNormal,
};

// Left clicks alternate between hiding and showing the main window. The state is not told when the
// window is hidden or shown by other means, so after the "托盘" entry the first click hides again.
class TrayClickState
{
public:
    // 0 before the first click, 1 when the next click hides, -1 when it shows.
    int value() const { return m_value; }

    TrayWindowAction leftClick(const TrayWindowCondition& window);

private:
    int m_value = 0;
};

// "显示" of the tray menu: a visible window is restored, a hidden one comes back maximised.
TrayWindowAction trayRestoreAction(const TrayWindowCondition& window);
