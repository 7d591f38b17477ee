#pragma once

#include "Desktop.h"

// The user's desktop: QDesktopServices opens addresses and files, QProcess starts programs.
class SystemDesktop : public Desktop
{
public:
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
};
