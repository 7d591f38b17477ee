#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

// The open-end fund lists of the ranking service: which lists are read, in which order, and how one
// page of a list is asked for.

// One fund type the service lists separately, with the category its funds get.
struct ServiceFundType {
    // The service's name of the list (the ft of the query), such as "gp".
    QString key;
    // How the user reads the list's name, such as "股票型".
    QString label;
    int category;
};

// gp, zs, hh, qdii, fof, zq: a fund listed under several types takes the category of the first.
const QList<ServiceFundType>& serviceFundTypes();

// Funds asked for per page; the service lists them all on one page when it can.
inline constexpr int ServicePageSize = 30000;

// The address of one page of a type's list, ranked by the one-year return over the year up to today;
// random is the cache-defeating v that a browser sends.
QUrl serviceListUrl(const QUrl& baseUrl, const QString& typeKey, int page, const QDate& today, double random);

// The address of one page of a type's whole list (funds that cannot be bought today included), ranked
// by the return from start to end, which each record carries in its field 18.
QUrl serviceRangeUrl(const QUrl& baseUrl, const QString& typeKey, int page, const QDate& start, const QDate& end,
                     double random);

// The service answers only requests that come, as far as it can tell, from a browser on its own site.
QByteArray serviceReferer(const QUrl& baseUrl);
inline constexpr const char* ServiceUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";
