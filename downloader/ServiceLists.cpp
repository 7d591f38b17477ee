#include "ServiceLists.h"

#include "ServiceAnswer.h"
#include "ServiceRequest.h"

#include <QSet>
#include <QStringDecoder>

namespace {

QByteArray charsetOf(const QByteArray& contentType)
{
    const QByteArray lower = contentType.toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0)
        return {};
    QByteArray charset = lower.mid(at + 8);
    if (const qsizetype end = charset.indexOf(';'); end >= 0)
        charset.truncate(end);
    return charset.trimmed().replace('"', "");
}

QString decodeAnswer(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = charsetOf(contentType);
    // GB2312 and GBK declarations routinely cover GB18030 characters; reading them as GB18030 loses nothing.
    const bool chinese = charset == "gb2312" || charset == "gbk" || charset == "x-gbk";
    QStringDecoder decoder(chinese ? "GB18030" : charset.constData());
    if (charset.isEmpty() || !decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

} // namespace

const QString ServiceSummaryInsertSql = QStringLiteral(
    "insert into newguizongb(code, name, ernianxing, sannianxing, xianping, xiapuping, unitvalue, jinnianrate, "
    "zhourate, yuerate, sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, xiapu, "
    "leibie, fengbi) values(?,?,NULL,NULL,NULL,NULL,?,?,?,?,?,?,?,?,?,?,0,0,?,2)");

ServiceListPage readServiceListPage(const QByteArray& body, const QByteArray& contentType)
{
    ServiceListPage page;
    const ServiceAnswer answer = readServiceAnswer(decodeAnswer(body, contentType));
    page.allPages = answer.allPages;
    page.error = answer.error;
    page.funds.reserve(answer.funds.size());
    for (const QString& record : answer.funds) {
        if (std::optional<ServiceFund> fund = readServiceFund(record))
            page.funds.append(std::move(*fund));
        else
            ++page.malformed;
    }
    if (page.error.isEmpty() && page.funds.isEmpty())
        page.error = QStringLiteral("答复中的 %1 条基金数据都不是预期的格式。").arg(page.malformed);
    return page;
}

QList<ServiceFundRow> mergeServiceLists(const QList<QList<ServiceFund>>& listsInTypeOrder)
{
    const QList<ServiceFundType>& types = serviceFundTypes();
    QList<ServiceFundRow> rows;
    QSet<QString> listed;
    for (qsizetype t = 0; t < listsInTypeOrder.size() && t < types.size(); ++t) {
        for (const ServiceFund& fund : listsInTypeOrder.at(t)) {
            if (listed.contains(fund.code))
                continue;
            listed.insert(fund.code);
            rows.append({fund, types.at(t).category});
        }
    }
    return rows;
}

QVariantList serviceSummaryValues(const ServiceFundRow& row)
{
    const ServiceFund& f = row.fund;
    return {f.code,      f.name,    f.unitValue, f.thisYear,   f.week,           f.month,     f.threeMonths,
            f.sixMonths, f.oneYear, f.twoYears,  f.threeYears, f.sinceInception, row.category};
}
