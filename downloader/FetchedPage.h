#pragma once

#include <QByteArray>
#include <QString>

// A ranking page as it came from the server.
struct FetchedPage {
    QByteArray body;
    // The Content-Type header, which may name the charset.
    QByteArray contentType;
    // Why the page could not be fetched; empty when it arrived whole.
    QString error;
};
