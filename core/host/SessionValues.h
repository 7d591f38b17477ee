#pragma once

#include <QString>

// What outlives a call between windows: the address the next fund information window loads. Owned by
// the application.
struct SessionValues {
    QString pendingInfoUrl;
};
