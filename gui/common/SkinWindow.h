#pragma once

#include <QString>

class QWidget;

// Gives one window the look of the skin in the folder "skin" of `folder`, the folder of the read-only
// files: the window's style sheet to the window itself, the controls' style sheet to each control whose objectName,
// lower-cased, contains one of the fragments "text", "hscroll", "vscroll", "drive", "dir", "file",
// "check", "option", "combo", "command" and "list" (picked by name, not by kind), and the menu
// style sheet to every menu of the window. A missing skin leaves the window as it is.
void SkinWindow(QWidget* window, const QString& folder);

// Whether a control of this name is drawn by the skin.
bool isSkinnedControlName(const QString& objectName);
