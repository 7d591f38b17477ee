#pragma once

#include "FundRef.h"

#include <QString>

struct AppContext;

// The profile address of a fund: every "{$jjdm$}" of the template replaced by the code.
QString fundProfileUrl(const QString& urlTemplate, const QString& code);

// "查看基金概况" of the result grids' context menus: builds the profile address of the fund, leaves it
// pending for the next fund information window and shows that window (an open one is only brought to
// the front and keeps its page).
void viewFundProfile(const AppContext& context, const FundRef& fund);
