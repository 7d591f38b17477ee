/*
 * Builds the addresses from which the ranking service's open-end fund lists are read, and fixes
 * the order of the fund types. Both public builders go through listUrl and differ only in the sort
 * key, the date range and whether funds that cannot be bought today are left out.
 */
#include "ServiceRequest.h"

#include <QUrlQuery>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

const QList<ServiceFundType>& serviceFundTypes()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid. The order sets which category wins: a fund listed under several types gets the
    // category of the one that comes first here.
    static const QList<ServiceFundType> types{
        {QStringLiteral("gp"), QStringLiteral("股票型"), 1}, {QStringLiteral("zs"), QStringLiteral("指数型"), 1},
        {QStringLiteral("hh"), QStringLiteral("混合型"), 2}, {QStringLiteral("qdii"), QStringLiteral("QDII"), 2},
        {QStringLiteral("fof"), QStringLiteral("FOF"), 2},   {QStringLiteral("zq"), QStringLiteral("债券型"), 3},
    };
    return types;
}

namespace {

// sortKey is the figure the list is ranked by (the sc of the query); buyableOnly leaves out the funds
// that cannot be bought today (dx).
QUrl listUrl(const QUrl& baseUrl, const QString& typeKey, int page, const QString& sortKey, const QDate& start,
             const QDate& end, bool buyableOnly, double random)
{
    // An absolute path replaces whatever path baseUrl has; only its scheme, host and port are
    // kept.
    QUrl url = baseUrl.resolved(QUrl(QStringLiteral("/data/rankhandler.aspx")));
    // Empty fields go out as "rs=", as the site's own page sends them: an empty value, not a null one.
    QUrlQuery query;
    query.setQueryItems({
        {QStringLiteral("op"), QStringLiteral("ph")},
        {QStringLiteral("dt"), QStringLiteral("kf")},
        {QStringLiteral("ft"), typeKey},
        {QStringLiteral("rs"), QStringLiteral("")},
        {QStringLiteral("gs"), QStringLiteral("0")},
        {QStringLiteral("sc"), sortKey},
        {QStringLiteral("st"), QStringLiteral("desc")},
        {QStringLiteral("sd"), start.toString(DateFormat)},
        {QStringLiteral("ed"), end.toString(DateFormat)},
        {QStringLiteral("qdii"), QStringLiteral("")},
        {QStringLiteral("tabSubtype"), QStringLiteral(",,,,,")},
        {QStringLiteral("pi"), QString::number(page)},
        {QStringLiteral("pn"), QString::number(ServicePageSize)},
        {QStringLiteral("dx"), buyableOnly ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("v"), QString::number(random, 'f', 16)},
    });
    url.setQuery(query);
    return url;
}

} // namespace

QUrl serviceListUrl(const QUrl& baseUrl, const QString& typeKey, int page, const QDate& today, double random)
{
    // The year runs back from today by QDate::addYears, which moves a 29 February to 28 February.
    return listUrl(baseUrl, typeKey, page, QStringLiteral("1nzf"), today.addYears(-1), today, true, random);
}

QUrl serviceRangeUrl(const QUrl& baseUrl, const QString& typeKey, int page, const QDate& start, const QDate& end,
                     double random)
{
    // Start and end go out as given; nothing here checks that start comes first.
    return listUrl(baseUrl, typeKey, page, QStringLiteral("qjzf"), start, end, false, random);
}

QByteArray serviceReferer(const QUrl& baseUrl)
{
    return baseUrl.resolved(QUrl(QStringLiteral("/fundguzhi.html"))).toEncoded();
}
