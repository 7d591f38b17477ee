#pragma once

#include "LocalHttpServer.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

// A stand-in for the ranking service's answers over any date range (sc=qjzf&sd=...&ed=...), worked out
// from hand-made unit-value paths. A fund listed under several types appears in each of their lists.
namespace RangeService {

struct Fund {
    QString code;
    QString name;
    QStringList types; // the lists (ft) that name it, such as "gp"
    QDate inception;
    // Unit values by day; the value on a day is the last one on or before it.
    QMap<QDate, double> values;
};

inline std::optional<double> valueOn(const Fund& fund, const QDate& day)
{
    auto after = fund.values.upperBound(day);
    if (after == fund.values.begin())
        return std::nullopt;
    return std::prev(after).value();
}

// The fund's return in percent from start to end, as the service gives it: none for a fund that started
// after the range began.
inline std::optional<double> rate(const Fund& fund, const QDate& start, const QDate& end)
{
    const std::optional<double> first = valueOn(fund, start);
    const std::optional<double> last = valueOn(fund, end);
    if (fund.inception > start || !first || !last)
        return std::nullopt;
    return (*last / *first - 1.0) * 100.0;
}

// One record of an answer: fields 0 to 24, the range's return in field 18.
inline QString record(const Fund& fund, const std::optional<double>& rangeRate)
{
    QStringList fields{fund.code,
                       fund.name,
                       QStringLiteral("PY"),
                       QStringLiteral("2026-12-11"),
                       QStringLiteral("1.0000"),
                       QStringLiteral("1.0000")};
    for (int field = 6; field <= 15; ++field)
        fields.append(QStringLiteral("0.00"));
    fields << fund.inception.toString(Qt::ISODate) << QStringLiteral("1")
           << (rangeRate ? QString::number(*rangeRate, 'f', 6) : QString()) << QStringLiteral("1.50%")
           << QStringLiteral("0.15%") << QStringLiteral("1") << QStringLiteral("0.15%") << QStringLiteral("1")
           << QString();
    return fields.join(QLatin1Char(','));
}

// The answer to a request target, or a null array for a request that is no range query.
inline QByteArray answer(const QList<Fund>& funds, const QByteArray& target)
{
    const QUrlQuery query(QUrl(QString::fromUtf8(target)).query());
    if (query.queryItemValue(QStringLiteral("sc")) != QLatin1String("qjzf"))
        return {};
    const QString type = query.queryItemValue(QStringLiteral("ft"));
    const QDate start = QDate::fromString(query.queryItemValue(QStringLiteral("sd")), Qt::ISODate);
    const QDate end = QDate::fromString(query.queryItemValue(QStringLiteral("ed")), Qt::ISODate);
    QString datas;
    int count = 0;
    for (const Fund& fund : funds) {
        if (!fund.types.contains(type))
            continue;
        datas += (count++ == 0 ? QStringLiteral("\"") : QStringLiteral(",\"")) + record(fund, rate(fund, start, end)) +
                 QLatin1Char('"');
    }
    // A list the stand-in has no fund for still answers, as the service does, with an empty page.
    const QByteArray body =
        QStringLiteral("var rankData = {datas:[%1],allRecords:%2,pageIndex:1,pageNum:30000,allPages:1,allNum:%2};")
            .arg(datas)
            .arg(count)
            .toUtf8();
    return LocalHttpServer::response(200, "OK", body, "text/html; charset=utf-8");
}

} // namespace RangeService
