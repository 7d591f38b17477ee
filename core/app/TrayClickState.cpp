#include "TrayClickState.h"

TrayWindowAction TrayClickState::leftClick(const TrayWindowCondition& window)
{
    if (m_value == 0)
        m_value = 1;
    if (m_value == 1) {
        m_value = -1;
        return TrayWindowAction::Hide;
    }
    m_value = 1;
    if (window.minimised)
        return TrayWindowAction::ShowLastState;
    if (!window.visible)
        return TrayWindowAction::ShowMaximised;
    return TrayWindowAction::None;
}

TrayWindowAction trayRestoreAction(const TrayWindowCondition& window)
{
    if (!window.visible)
        return TrayWindowAction::ShowMaximised;
    if (window.minimised)
        return TrayWindowAction::ShowLastState;
    if (window.maximised)
        return TrayWindowAction::RestoreNormal;
    return TrayWindowAction::None;
}
