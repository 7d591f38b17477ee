#pragma once

#include "Desktop.h"

#include <QList>

// A desktop for tests: records what would have been opened or started, opens and starts nothing.
class RecordingDesktop : public Desktop
{
public:
    struct Started {
        QString program;
        QStringList arguments;
    };

    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append({program, arguments});
        return startSucceeds;
    }

    QList<QUrl> opened;
    QList<Started> started;
    bool startSucceeds = true;
};
