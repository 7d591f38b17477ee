#pragma once

#include <QByteArray>
#include <QString>

// Turns a ranking page's bytes into text. The charset comes from the Content-Type header, else from
// a <meta> declaration near the top of the page, else GBK, the encoding of the Chinese fund sites.
// An unknown charset name falls back to GBK as well; bytes that are invalid in the charset become
// replacement characters rather than failing the page.
QString decodePage(const QByteArray& body, const QByteArray& contentType = {});

// The charset named by a Content-Type value or found in the page's head; empty when none is named.
QByteArray declaredCharset(const QByteArray& body, const QByteArray& contentType);
