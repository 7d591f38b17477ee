#pragma once

// A window that lists rows of one of the user's lists. The host asks it to read its list again when a
// row was added from elsewhere, so a window that comes to the front shows the new row.
class ListWindow
{
public:
    virtual ~ListWindow() = default;

    virtual void reloadList() = 0;
};
