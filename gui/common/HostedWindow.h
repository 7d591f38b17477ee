#pragma once

class QWidget;

// Closes a working window, together with the sub-window that hosts it.
void closeHostedWindow(QWidget* window);
