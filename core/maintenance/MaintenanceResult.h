#pragma once

#include <QString>

// How a backup or restore command ended: whether it did its work, and the notice the user is shown.
struct MaintenanceResult {
    bool done = false;
    QString message;
};
