#include "VersionCheck.h"

#include "TableText.h"
#include "ValueText.h"

#include <QDir>
#include <QStringDecoder>

namespace {

const QString VersionFilePath = QStringLiteral("/Quillmere/banbenupdate.txt");
const QString VersionSection = QStringLiteral("Quillmere");
// A version file is a few lines; anything larger is not one.
constexpr qint64 MaximumFileSize = 64 * 1024;
// A server that sends nothing of a few lines for this long is not going to.
constexpr int TransferTimeoutMs = 15000;

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Written on a Chinese desktop the file may be in the local code page.
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? QString(gbk(bytes)) : text;
}

QString unquoted(QString value)
{
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// INI files are read the way the desktop's profile functions read them. QSettings is not used: it
// would split a download address at its commas and take '%' and '\' as escapes.
std::optional<QString> iniValue(const QString& text, const QString& section, const QString& key)
{
    bool inSection = false;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(equals + 1).trimmed().toString();
        const qsizetype nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        return unquoted(value.trimmed());
    }
    return std::nullopt;
}

} // namespace

double versionInCaption(const QString& caption)
{
    QString text = caption;
    text.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (close >= 0)
        text.truncate(close);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // The character after the bracket is the "v" of "v8.7".
    return leadingNumber(text.mid(open >= 0 ? open + 2 : 1));
}

PublishedVersion parseVersionFile(const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    PublishedVersion published;
    published.version = leadingNumber(iniValue(text, VersionSection, QStringLiteral("banben")).value_or(QString()));
    published.downloadAddress = iniValue(text, VersionSection, QStringLiteral("downurl")).value_or(QString());
    return published;
}

std::optional<QUrl> downloadPageUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}

VersionCheck::VersionCheck(QUrl serverUrl, QString localCopyPath, QObject* parent)
    : QObject(parent), m_serverUrl(std::move(serverUrl)), m_localCopyPath(std::move(localCopyPath)),
      m_fetcher(new PageFetcher(this))
{
    m_fetcher->setTransferTimeout(TransferTimeoutMs);
    m_fetcher->setMaximumBytes(MaximumFileSize);
    m_fetcher->setExpectedContent(QStringLiteral("版本文件"));
    connect(m_fetcher, &PageFetcher::finished, this, &VersionCheck::fetched);
}

QUrl VersionCheck::fileUrl() const
{
    return m_serverUrl.resolved(QUrl(VersionFilePath));
}

void VersionCheck::setTimeout(std::chrono::milliseconds timeout)
{
    m_fetcher->setTransferTimeout(int(timeout.count()));
}

void VersionCheck::start(double ownVersion)
{
    if (m_running)
        return;
    m_running = true;
    m_ownVersion = ownVersion;
    m_outcome = Outcome::Pending;
    m_published = {};
    m_errorString.clear();
    m_fetcher->fetch(fileUrl());
}

void VersionCheck::fetched(const FetchedPage& page)
{
    m_running = false;
    if (!page.error.isEmpty())
        return fail(page.error);
    if (const QString failure = writeWholeFile(m_localCopyPath, page.body + '\n'); !failure.isEmpty())
        return fail(QStringLiteral("不能保存版本文件 %1：%2").arg(QDir::toNativeSeparators(m_localCopyPath), failure));

    m_published = parseVersionFile(page.body);
    m_outcome = m_published.version > m_ownVersion ? Outcome::NewerVersion : Outcome::UpToDate;
    if (m_outcome == Outcome::NewerVersion)
        emit newerVersionFound(m_published.downloadAddress);
    emit finished();
}

void VersionCheck::fail(const QString& reason)
{
    m_errorString = reason;
    m_outcome = Outcome::Failed;
    emit finished();
}
