#pragma once

#include <QByteArray>
#include <QString>

// A page or script as it came from the server.
struct FetchedPage {
    QByteArray body;
    // The Content-Type header, which may name the charset.
    QByteArray contentType;
    // Why the page could not be fetched, in Chinese; empty when it arrived whole.
    QString error;
    // No server answered at all: the connection was refused, the host is unknown, or nothing came back
    // before the timeout. An error status, an oversized or a cut-off answer did come from a server.
    bool noServerAnswered = false;
};
