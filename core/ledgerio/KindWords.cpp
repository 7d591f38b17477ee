/*
 * Classifies a statement's texts: its kind word as a record kind, its status as a reason to leave
 * the row out, and a broker's security code as a fund or not. recordKindOfWord normalises the word
 * with plainWord and strips the money fund's prefix. It then looks the word up exactly in the
 * kindWords table and only after that tries the conversion endings.
 */
#include "KindWords.h"

#include <QHash>

namespace {

// Dashes of any width as a plain hyphen and no blanks, so "超级转换 — 转出" is "超级转换-转出".
QString plainWord(const QString& text)
{
    // Removes every blank, including blanks inside the word, so 买 入 becomes 买入.
    QString word;
    for (QChar ch : text) {
        if (ch.isSpace() || ch == QChar(0x3000))
            continue;
        const char16_t code = ch.unicode();
        const bool dash = code == 0xFF0D || code == 0x2014 || code == 0x2013 || code == 0x2012 || code == 0x2010 ||
                          code == 0x2212 || code == 0xFE63;
        word.append(dash ? QChar(QLatin1Char('-')) : ch);
    }
    return word;
}

const QHash<QString, RecordKind>& kindWords()
{
    // The table is built once, on the first call. Lookup is exact, so 申购费 is not a purchase.
    static const QHash<QString, RecordKind> words = [] {
        QHash<QString, RecordKind> table;
        for (const char* word :
             {"申购", "认购", "买入", "定投", "买基金", "定时定额投资", "定期定额申购", "定投申购", "基金申购",
              "基金认购", "证券买入", "买", "充值", "活期宝充值", "快速充值", "普通充值", "活动发放"})
            table.insert(QString::fromUtf8(word), RecordKind::Purchase);
        for (const char* word : {"赎回", "卖出", "卖基金", "基金赎回", "证券卖出", "卖", "快速取现", "普通取现", "取现",
                                 "快速赎回", "普通赎回"})
            table.insert(QString::fromUtf8(word), RecordKind::Sale);
        for (const char* word : {"现金分红", "分红", "红利入账", "股息入账", "红利发放", "基金分红"})
            table.insert(QString::fromUtf8(word), RecordKind::Payout);
        table.insert(QStringLiteral("红利再投资"), RecordKind::ReinvestedPayout);
        return table;
    }();
    return words;
}

// A conversion names its direction after the word: 超级转换-转出, 基金转换转入, 转换出, 转换入.
std::optional<RecordKind> conversionKind(const QString& word)
{
    // 基金转换转出 ends with 转出 and is a sale. 转换出 needs its own test because it ends with 换出. A
    // conversion word with neither ending is no kind.
    if (!word.contains(QStringLiteral("转换")))
        return std::nullopt;
    if (word.endsWith(QStringLiteral("转出")) || word.endsWith(QStringLiteral("转换出")))
        return RecordKind::Sale;
    if (word.endsWith(QStringLiteral("转入")) || word.endsWith(QStringLiteral("转换入")))
        return RecordKind::Purchase;
    return std::nullopt;
}

} // namespace

std::optional<RecordKind> recordKindOfWord(const QString& text)
{
    QString word = plainWord(text);
    // The money fund's own moves may carry its name in front: 活期宝-快速取现 is 快速取现.
    static const QString moneyFund = QStringLiteral("活期宝-");
    // This runs after plainWord, so 活期宝 — 快速取现 is also reduced to 快速取现.
    if (word.startsWith(moneyFund))
        word = word.mid(moneyFund.size());
    const auto found = kindWords().constFind(word);
    if (found != kindWords().cend())
        return *found;
    return conversionKind(word);
}

QString leftOutByStatus(const QString& status)
{
    static const QStringList failed{"失败", "撤单", "撤销", "交易关闭", "已关闭"};
    static const QStringList unconfirmed{"确认中", "待确认", "未确认", "处理中"};
    const auto says = [&status](const QStringList& words) {
        return std::any_of(words.cbegin(), words.cend(),
                           [&status](const QString& word) { return status.contains(word); });
    };
    if (status.isEmpty())
        return {};
    // Failure is tested first, so a status naming both a failure and a pending state reads as
    // failed. Words match as substrings, so 交易失败 counts as failed.
    if (says(failed))
        return QStringLiteral("失败或撤单");
    if (says(unconfirmed))
        return QStringLiteral("尚未确认");
    return {};
}

QString brokerSecurityLeftOut(const QString& code)
{
    // The order matters. Fund prefixes come first, and the repurchase codes 204… and 131… are
    // tested before the stock prefix 20 and the bond prefix 13, so 204001 is 回购, not 股票.
    for (const char* fund : {"50", "51", "52", "56", "58", "15", "16", "18"})
        if (code.startsWith(QLatin1String(fund)))
            return {};
    if (code.startsWith(QLatin1String("204")) || code.startsWith(QLatin1String("131")))
        return QStringLiteral("回购");
    for (const char* stock : {"60", "68", "00", "30", "43", "83", "87", "88", "92", "90", "20"})
        if (code.startsWith(QLatin1String(stock)))
            return QStringLiteral("股票");
    for (const char* bond : {"01", "02", "10", "11", "12", "13"})
        if (code.startsWith(QLatin1String(bond)))
            return QStringLiteral("债券");
    // Every code that matches no prefix, including an empty one, is 其他证券.
    return QStringLiteral("其他证券");
}
