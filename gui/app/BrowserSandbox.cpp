#include "BrowserSandbox.h"

#include <QByteArray>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void startBrowserWithoutSandboxWhenRoot()
{
#ifdef Q_OS_UNIX
    if (geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    std::fputs("Quillmere：以 root 身份运行，内置浏览器不使用沙箱启动。\n", stderr);
#endif
}
