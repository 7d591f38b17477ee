#pragma once

#include "FundRef.h"

// A window that lists rows of one of the user's lists. The host has it show a fund that was added from
// elsewhere, so a window that comes to the front shows the new row.
class ListWindow
{
public:
    virtual ~ListWindow() = default;

    virtual void showAdded(const FundRef& fund) = 0;
};
