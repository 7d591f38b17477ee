#pragma once

class Desktop;
class QMenu;

// Fills the "基金网址" menu with one submenu per group of web links; each item opens its site in the
// user's browser.
void fillWebLinksMenu(QMenu* menu, Desktop& desktop);
