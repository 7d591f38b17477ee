#include "WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

QWebEngineProfile* webProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // A profile without a storage name keeps nothing on disk; a named disk profile with NoCache
        // was seen to hang its first load.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        // The fund sites answer in the language asked for; ask for Chinese whatever the system's language.
        profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9,en;q=0.5"));
        profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    }
    return profile;
}
