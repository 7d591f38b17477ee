#include "BrowserRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int CaptionLength = 19;

bool isInsideFolder(const QString& localFile, const QString& folder)
{
    const QString file = QFileInfo(localFile).canonicalFilePath();
    QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty())
        return false;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return file.startsWith(root);
}

} // namespace

bool isNavigableUrl(const QUrl& url, const QString& programFolder)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank");
    if (scheme == QLatin1String("file"))
        return url.host().isEmpty() && isInsideFolder(url.toLocalFile(), programFolder);
    return false;
}

QUrl addressFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    return QUrl::fromUserInput(trimmed);
}

QString refusedAddressText(const QString& address)
{
    return QStringLiteral("不是网页地址：") + address;
}

QString captionFromTitle(const QString& title)
{
    QString caption = title;
    const qsizetype underscore = caption.indexOf(QLatin1Char('_'));
    if (underscore >= 0)
        caption.truncate(underscore);
    if (caption.size() > CaptionLength) {
        caption.truncate(CaptionLength);
        // Never leave half of a character that needs two code units.
        if (caption.back().isHighSurrogate())
            caption.chop(1);
    }
    return caption;
}
