#include "PageDecoder.h"

#include <QStringDecoder>

#include <cctype>

namespace {

// A page declares its charset within its head; looking further would find texts that merely talk
// about charsets.
constexpr qsizetype HeadScanLimit = 4096;

QByteArray charsetAfter(const QByteArray& text, qsizetype from)
{
    qsizetype begin = from;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '=' || text[begin] == '"' ||
                                   text[begin] == '\''))
        ++begin;
    qsizetype end = begin;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                                 text[end] == '_' || text[end] == ':' || text[end] == '.'))
        ++end;
    return text.mid(begin, end - begin);
}

QByteArray charsetIn(const QByteArray& text)
{
    const QByteArray lower = text.toLower();
    const qsizetype at = lower.indexOf("charset");
    return at < 0 ? QByteArray() : charsetAfter(lower, at + 7);
}

} // namespace

QByteArray declaredCharset(const QByteArray& body, const QByteArray& contentType)
{
    if (QByteArray named = charsetIn(contentType); !named.isEmpty())
        return named;
    return charsetIn(body.left(HeadScanLimit));
}

QString decodePage(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = declaredCharset(body, contentType);
    // GB2312 pages routinely hold GBK characters; reading them as GBK loses nothing.
    const bool chinese = charset.isEmpty() || charset == "gb2312" || charset == "gbk" || charset == "x-gbk";
    QStringDecoder decoder(chinese ? "GBK" : charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("GBK");
    return decoder.decode(body);
}
