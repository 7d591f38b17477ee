#pragma once

#include <QString>

// Scripts the windows run in their pages, always in the application's own script world, so a page
// neither sees nor changes them. Each step of a script that cannot be carried out (no body yet, a
// document that forbids it) is skipped.

// Scrolls the top document fully right and to the vertical offset; returns the document's title
// (null when there is no document to read it from).
QString afterLoadScript(double scrollOffset);

// Starts the web channel of the daily quotes window as the document is created.
QString webChannelScript();

// Makes a drag start in the top document hand the selected text to the window and cancels the drag;
// replaces any earlier handler.
QString dragStartScript();

// The find range of the daily quotes window, kept with the document: a new range over the whole body.
QString resetFindRangeScript();

// One press of the find button. With `advance` the range's start first moves forward by `skip`
// characters and its end to the end of the page. The range is then searched for `text` (any case);
// a match becomes the range and the page's selection, scrolled into view, and the script returns
// true; otherwise the range starts over with the whole body and the script returns false.
QString findScript(const QString& text, int skip, bool advance);
