#pragma once

#include <QString>
#include <QUrl>

// Which addresses the program's browsers go to: web pages (http, https), the blank page, and pages
// stored in the program folder. Anything else (javascript:, mail or other program schemes, files
// elsewhere) is refused, so neither a link nor a typed address runs anything outside the browser.
bool isNavigableUrl(const QUrl& url, const QString& programFolder);

// The address a user typed or a setting holds, as the browser reads it ("www.x.cn" is a web page).
QUrl addressFromText(const QString& text);

// What the user reads when the browsers refuse the address, typed or set: "不是网页地址：" and the address.
QString refusedAddressText(const QString& address);

// A window's caption made from a page title: cut before the first "_", then to 19 characters.
QString captionFromTitle(const QString& title);
