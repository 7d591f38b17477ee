#pragma once

#include <QStringList>
#include <QUrl>

// What the programs ask of the desktop: open an address or file with the user's default
// application, and start another program without waiting for it. Tests replace it.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // Started with an argument list, never through a shell.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};
