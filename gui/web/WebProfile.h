#pragma once

class QWebEngineProfile;

// The one browser profile of the program's windows: off the record and without an HTTP cache, so
// every navigation reads the page afresh. Made at first use, since starting the web engine takes a
// noticeable moment; owned by the application object, which outlives every page.
QWebEngineProfile* webProfile();
