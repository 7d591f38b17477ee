#pragma once

#include <QByteArray>
#include <QString>

// Turns a ranking page's bytes into text, choosing the encoding as a browser does: a byte-order mark,
// else the charset of the Content-Type header, else a <meta charset> or <meta http-equiv=
// "Content-Type" content="...charset=..."> near the top of the page, else GBK, the encoding of the
// Chinese fund sites. Charsets named anywhere else (a <script charset>, a comment, a text) do not
// count. GB2312 and GBK are read as GB18030, which contains both; an unknown charset name falls back
// to GBK as well; bytes that are invalid in the charset become replacement characters rather than
// failing the page.
QString decodePage(const QByteArray& body, const QByteArray& contentType = {});

struct DecodedPage {
    QString text;
    // Why the page was not decoded; empty when it was.
    QString error;
};

// Like decodePage, but refuses a page that calls itself UTF-8 and is not: that is a page in another
// encoding (GBK, as a rule) behind a wrong declaration, and reading it would store mangled names. Pages
// read as GBK keep the lenient reading, since real Chinese pages carry the odd stray byte.
DecodedPage decodePageStrictly(const QByteArray& body, const QByteArray& contentType = {});

// The charset, lower-cased, that the Content-Type value or the page's own <meta> declares, in that
// order; empty when neither declares one.
QByteArray declaredCharset(const QByteArray& body, const QByteArray& contentType);
