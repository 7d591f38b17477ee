#pragma once

class QWidget;
struct AppContext;

// Gives every grid of the window that picks a fund code the entry "查看净值走势" at the end of its
// context menu; it opens one more chart window, of the fund just picked, through the host.
void addNetValueChartEntry(AppContext& context, QWidget* window);
