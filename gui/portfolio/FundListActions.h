#pragma once

#include "FundRef.h"

#include <QDate>
#include <QString>

struct AppContext;

// The add-to-list actions that windows bind to their menu items and buttons. Each opens its own
// connection, tells the user the outcome through the context's prompt, and dates new rows `today`.

// "加入自选基金" of a context menu: the fund picked in a grid. A fund the summary does not list is added
// to it with its code and name first.
void addToWatchList(const AppContext& context, const FundRef& fund, QDate today = QDate::currentDate());
// "加入已购基金" of a context menu: adds the picked fund to the purchased list and then shows the
// purchased-funds window, opened for that fund, which lists the new record when it comes to the front.
void addToPurchases(const AppContext& context, const FundRef& fund, QDate today = QDate::currentDate());

// The code-box forms (the daily quotes window's "加入自选" and "加入已购"): the code is trimmed, and a code
// that the fund summary does not list is refused.
void addCodeToWatchList(const AppContext& context, const QString& code, QDate today = QDate::currentDate());
void addCodeToPurchases(const AppContext& context, const QString& code, QDate today = QDate::currentDate());
