#pragma once

#include <QString>

// Marks in "read.ini" (section "read", key "jintuopan") that the main window has been loaded with its
// tray icon. Returns false when the file could not be written.
bool writeStartMarker(const QString& iniPath);
