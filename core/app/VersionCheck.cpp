#include "VersionCheck.h"

#include "ValueText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString VersionFilePath = QStringLiteral("/Quillmere/banbenupdate.txt");
const QString VersionSection = QStringLiteral("Quillmere");
// A version file is a few lines; anything larger is not one.
constexpr qint64 MaximumFileSize = 64 * 1024;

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
      m_network(new QNetworkAccessManager(this))
{}

VersionCheck::~VersionCheck()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl VersionCheck::fileUrl() const
{
    return m_serverUrl.resolved(QUrl(VersionFilePath));
}

void VersionCheck::start(double ownVersion)
{
    if (m_reply)
        return;
    m_ownVersion = ownVersion;
    m_outcome = Outcome::Pending;
    m_published = {};
    m_errorString.clear();
    m_body.clear();

    QNetworkRequest request(fileUrl());
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &VersionCheck::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &VersionCheck::onFinished);
}

void VersionCheck::onReadyRead()
{
    m_body += m_reply->readAll();
    if (m_body.size() > MaximumFileSize) {
        m_body.clear();
        m_errorString = QStringLiteral("the version file is larger than %1 bytes").arg(MaximumFileSize);
        m_reply->abort();
    }
}

void VersionCheck::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_errorString.isEmpty())
        return fail(m_errorString);
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());
    m_body += reply->readAll();
    if (m_body.size() > MaximumFileSize)
        return fail(QStringLiteral("the version file is larger than %1 bytes").arg(MaximumFileSize));
    if (!saveLocalCopy(m_body))
        return fail(m_errorString);

    m_published = parseVersionFile(m_body);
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

bool VersionCheck::saveLocalCopy(const QByteArray& body)
{
    QSaveFile file(m_localCopyPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_errorString = file.errorString();
        return false;
    }
    file.write(body);
    file.write("\n");
    if (!file.commit()) {
        m_errorString = file.errorString();
        return false;
    }
    return true;
}
