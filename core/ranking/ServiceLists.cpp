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

struct DecodedAnswer {
    QString text;
    // Why the bytes are not text in the declared charset; empty when they are.
    QString error;
};

DecodedAnswer decodeAnswer(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = charsetOf(contentType);
    // GB2312 and GBK declarations routinely cover GB18030 characters; reading them as GB18030 loses nothing.
    const bool chinese = charset == "gb2312" || charset == "gbk" || charset == "x-gbk";
    QStringDecoder decoder(chinese ? "GB18030" : charset.constData());
    if (charset.isEmpty() || !decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    DecodedAnswer decoded{decoder.decode(body), QString()};
    // Replacement characters would be stored as the funds' names: a GBK body behind a UTF-8 header reads
    // as nothing but them.
    if (decoder.hasError()) {
        decoded.error =
            QStringLiteral("答复的文字不是它声明的 %1 编码，读出来会是乱码。").arg(QString::fromLatin1(decoder.name()));
    }
    return decoded;
}

FundSummaryRow summaryRowOf(const ServiceFund& fund, int category)
{
    FundSummaryRow summary;
    summary.code = fund.code;
    summary.name = fund.name;
    summary.unitvalue = fund.unitvalue;
    summary.jinnianrate = fund.jinnianrate;
    summary.zhourate = fund.zhourate;
    summary.yuerate = fund.yuerate;
    summary.sanyuerate = fund.sanyuerate;
    summary.liuyuerate = fund.liuyuerate;
    summary.yinianrate = fund.yinianrate;
    summary.ernianrate = fund.ernianrate;
    summary.sannianrate = fund.sannianrate;
    summary.zongrate = fund.zongrate;
    summary.leibie = category;
    summary.fengbi = 2;
    return summary;
}

template <typename Fund, typename ReadRecord>
ServicePage<Fund> readPage(const QByteArray& body, const QByteArray& contentType, ReadRecord readRecord)
{
    ServicePage<Fund> page;
    const DecodedAnswer decoded = decodeAnswer(body, contentType);
    if (!decoded.error.isEmpty()) {
        page.error = decoded.error;
        return page;
    }
    // Each record is read into its fund as the script reader reaches it, so the answer's text is the
    // only copy of the records ever held.
    const ServiceAnswer answer = readServiceAnswer(decoded.text, [&page, &readRecord](QStringView record) {
        if (std::optional<Fund> fund = readRecord(record))
            page.funds.append(std::move(*fund));
        else
            ++page.malformed;
    });
    page.allPages = answer.allPages;
    page.error = answer.error;
    page.accessRefused = answer.accessRefused;
    if (!page.error.isEmpty()) {
        page.funds.clear();
        page.malformed = 0;
        return page;
    }
    if (page.funds.isEmpty())
        page.error = QStringLiteral("答复中的 %1 条基金数据都不是预期的格式。").arg(page.malformed);
    return page;
}

} // namespace

ServiceListPage readServiceListPage(const QByteArray& body, const QByteArray& contentType)
{
    return readPage<ServiceFund>(body, contentType, readServiceFund);
}

ServiceRangePage readServiceRangePage(const QByteArray& body, const QByteArray& contentType)
{
    return readPage<ServiceRangeFund>(body, contentType, readServiceRangeFund);
}

QList<FundSummaryRow> mergeServiceLists(const QList<QList<ServiceFund>>& listsInTypeOrder)
{
    QList<FundSummaryRow> rows;
    forEachFirstListed(listsInTypeOrder,
                       [&rows](const ServiceFund& fund, int category) { rows.append(summaryRowOf(fund, category)); });
    return rows;
}
