#include "PageDecoder.h"

#include <QStringDecoder>

#include <optional>

namespace {

// Only a declaration within the head counts; browsers look no further than the first kilobytes.
constexpr qsizetype HeadScanLimit = 4096;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The charset named after "charset=" in a Content-Type value; empty when none is named.
QByteArray charsetOfContentType(const QByteArray& value)
{
    const QByteArray text = value.toLower();
    qsizetype at = 0;
    while ((at = text.indexOf("charset", at)) >= 0) {
        at += 7;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at >= text.size() || text[at] != '=')
            continue;
        ++at;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at++];
            const qsizetype end = text.indexOf(quote, at);
            return end < 0 ? QByteArray() : text.mid(at, end - at).trimmed();
        }
        qsizetype end = at;
        while (end < text.size() && !isSpace(text[end]) && text[end] != ';')
            ++end;
        return text.mid(at, end - at);
    }
    return {};
}

struct Attribute {
    QByteArray name;
    QByteArray value;
};

// Reads the next attribute of a tag the way HTML's encoding prescan does; false at the tag's end.
bool nextAttribute(const QByteArray& text, qsizetype& at, Attribute& attribute)
{
    while (at < text.size() && (isSpace(text[at]) || text[at] == '/'))
        ++at;
    if (at >= text.size() || text[at] == '>')
        return false;
    attribute = {};
    while (at < text.size() && !isSpace(text[at]) && text[at] != '/' && text[at] != '>' &&
           (text[at] != '=' || attribute.name.isEmpty()))
        attribute.name.append(lower(text[at++]));
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at >= text.size() || text[at] != '=')
        return true;
    ++at;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const char quote = text[at++];
        while (at < text.size() && text[at] != quote)
            attribute.value.append(lower(text[at++]));
        ++at;
        return true;
    }
    while (at < text.size() && !isSpace(text[at]) && text[at] != '>')
        attribute.value.append(lower(text[at++]));
    return true;
}

// The charset a <meta> declares whose attributes start at `at`; empty when it declares none.
QByteArray charsetOfMeta(const QByteArray& text, qsizetype& at)
{
    Attribute attribute;
    QByteArray charset;
    QByteArray content;
    bool contentType = false;
    while (nextAttribute(text, at, attribute)) {
        if (attribute.name == "charset" && charset.isEmpty())
            charset = attribute.value.trimmed();
        else if (attribute.name == "content" && content.isEmpty())
            content = attribute.value;
        else if (attribute.name == "http-equiv")
            contentType = attribute.value.trimmed() == "content-type";
    }
    if (!charset.isEmpty())
        return charset;
    return contentType ? charsetOfContentType(content) : QByteArray();
}

// The first charset that a <meta> of the page's head declares. Comments are skipped, and the
// attributes of every other tag are read whole, so a charset attribute elsewhere is never taken.
QByteArray charsetOfPage(const QByteArray& text)
{
    qsizetype at = 0;
    while ((at = text.indexOf('<', at)) >= 0) {
        if (text.mid(at, 4) == "<!--") {
            const qsizetype end = text.indexOf("-->", at + 2);
            if (end < 0)
                return {};
            at = end + 3;
            continue;
        }
        ++at;
        const bool endTag = at < text.size() && text[at] == '/';
        if (endTag)
            ++at;
        const bool letter = at < text.size() && ((text[at] | 0x20) >= 'a' && (text[at] | 0x20) <= 'z');
        if (!letter) {
            const qsizetype end = text.indexOf('>', at);
            if (end < 0)
                return {};
            at = end + 1;
            continue;
        }
        QByteArray name;
        while (at < text.size() && !isSpace(text[at]) && text[at] != '/' && text[at] != '>')
            name.append(lower(text[at++]));
        if (!endTag && name == "meta") {
            if (QByteArray charset = charsetOfMeta(text, at); !charset.isEmpty())
                return charset;
            continue;
        }
        Attribute ignored;
        while (nextAttribute(text, at, ignored)) {
        }
    }
    return {};
}

// A byte-order mark decides before any declaration does.
std::optional<QStringConverter::Encoding> byteOrderMark(const QByteArray& body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QStringConverter::Utf8;
    if (body.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (body.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

} // namespace

QByteArray declaredCharset(const QByteArray& body, const QByteArray& contentType)
{
    if (QByteArray named = charsetOfContentType(contentType); !named.isEmpty())
        return named;
    return charsetOfPage(body.left(HeadScanLimit));
}

namespace {

struct Decoding {
    QString text;
    // The page calls itself UTF-8 (by its byte-order mark or a declaration) and is not.
    bool invalidUtf8 = false;
};

Decoding decode(const QByteArray& body, const QByteArray& contentType)
{
    if (const std::optional<QStringConverter::Encoding> marked = byteOrderMark(body)) {
        QStringDecoder decoder(*marked);
        Decoding decoded{decoder.decode(body)};
        decoded.invalidUtf8 = *marked == QStringConverter::Utf8 && decoder.hasError();
        return decoded;
    }
    QByteArray charset = declaredCharset(body, contentType);
    // A page that reached us as bytes cannot be in UTF-16; browsers read such a declaration as UTF-8.
    if (charset.startsWith("utf-16"))
        charset = "utf-8";
    const bool chinese =
        charset.isEmpty() || charset == "gb2312" || charset == "gbk" || charset == "x-gbk" || charset == "gb18030";
    QStringDecoder decoder(chinese ? "GB18030" : charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("GB18030");
    Decoding decoded{decoder.decode(body)};
    decoded.invalidUtf8 = (charset == "utf-8" || charset == "utf8") && decoder.hasError();
    return decoded;
}

} // namespace

QString decodePage(const QByteArray& body, const QByteArray& contentType)
{
    return decode(body, contentType).text;
}

DecodedPage decodePageStrictly(const QByteArray& body, const QByteArray& contentType)
{
    Decoding decoded = decode(body, contentType);
    if (decoded.invalidUtf8)
        return {QString(), QStringLiteral("网页声明是 UTF-8 编码，内容却不是，读出来会是乱码。")};
    return {std::move(decoded.text), QString()};
}
