#include "NetValueScript.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

constexpr qint64 MillisecondsPerDay = 24LL * 60 * 60 * 1000;
constexpr qint64 BeijingOffsetMs = 8LL * 60 * 60 * 1000;
constexpr qint64 UnixEpochJulianDay = 2440588;

bool isIdentifierByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Where the array assigned to the variable begins (its '['); -1 when the script assigns none.
qsizetype arrayStart(const QByteArray& script, const QByteArray& variable)
{
    for (qsizetype at = script.indexOf(variable); at >= 0; at = script.indexOf(variable, at + 1)) {
        const qsizetype end = at + variable.size();
        if ((at > 0 && isIdentifierByte(script.at(at - 1))) ||
            (end < script.size() && isIdentifierByte(script.at(end))))
            continue;
        qsizetype i = end;
        while (i < script.size() && std::isspace(static_cast<unsigned char>(script.at(i))))
            ++i;
        if (i >= script.size() || script.at(i) != '=')
            continue;
        ++i;
        while (i < script.size() && std::isspace(static_cast<unsigned char>(script.at(i))))
            ++i;
        if (i < script.size() && script.at(i) == '[')
            return i;
    }
    return -1;
}

// Where the array opened at `start` closes (its ']'), skipping brackets inside strings; -1 when the
// script ends first.
qsizetype arrayEnd(const QByteArray& script, qsizetype start)
{
    int depth = 0;
    bool inString = false;
    char quote = 0;
    for (qsizetype i = start; i < script.size(); ++i) {
        const char c = script.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                inString = false;
        } else if (c == '"' || c == '\'') {
            inString = true;
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// A value of the arrays where the reader needs a number: whether it was a number, null or something else.
struct Scalar {
    enum class Kind { Missing, Number, Null, Other };
    Kind kind = Kind::Missing;
    double number = 0.0;
};

// One item of Data_netWorthTrend; an item that is no object has neither.
struct UnitItem {
    Scalar moment; // "x"
    Scalar unit;   // "y"
    Scalar growth; // "equityReturn": the day's growth in percent
    // "unitMoney" as written between its quotes, escapes left as they are; empty on most days.
    QByteArrayView note;
};

// One item of Data_ACWorthTrend; an item that is no array has no values.
struct PairItem {
    Scalar moment;
    Scalar accumulated;
    qsizetype size = 0;
};

// Values nest one level in the site's arrays; the bound keeps a hostile answer from exhausting the stack.
constexpr int DeepestNesting = 64;

// Reads one JSON array of the script in place, item by item, keeping only what the history needs.
// A history holds thousands of items, and building a document of them first cost more than the rest of
// the reading together. Every read function returns false after recording why the text is no JSON.
class ArrayReader
{
public:
    explicit ArrayReader(QByteArrayView text) : m_text(text) {}

    QString errorString() const { return m_error; }

    // Reads the whole text as one array, handing each item to readItem (which reads exactly one value).
    template <typename ReadItem>
    bool readArray(ReadItem readItem)
    {
        if (!expect('['))
            return false;
        if (!consume(']')) {
            do {
                if (!readItem(*this))
                    return false;
            } while (consume(','));
            if (!expect(']'))
                return false;
        }
        skipBlanks();
        return m_at == m_text.size() || fail("数组后面还有别的内容");
    }

    bool readUnitItem(UnitItem* item)
    {
        if (peek() != '{')
            return skipValue(0);
        ++m_at;
        if (consume('}'))
            return true;
        do {
            QByteArrayView key;
            if (!readString(&key) || !expect(':'))
                return false;
            if (key == "x") {
                if (!readScalar(&item->moment))
                    return false;
            } else if (key == "y") {
                if (!readScalar(&item->unit))
                    return false;
            } else if (key == "equityReturn") {
                if (!readScalar(&item->growth))
                    return false;
            } else if (key == "unitMoney" && peek() == '"') {
                if (!readString(&item->note))
                    return false;
            } else if (!skipValue(1)) {
                return false;
            }
        } while (consume(','));
        return expect('}');
    }

    bool readPairItem(PairItem* item)
    {
        if (peek() != '[')
            return skipValue(0);
        ++m_at;
        if (consume(']'))
            return true;
        do {
            bool read = true;
            if (item->size == 0)
                read = readScalar(&item->moment);
            else if (item->size == 1)
                read = readScalar(&item->accumulated);
            else
                read = skipValue(1);
            if (!read)
                return false;
            ++item->size;
        } while (consume(','));
        return expect(']');
    }

    // The text of a string value read by readString: escapes such as \u5206 decoded.
    static QString stringText(QByteArrayView inQuotes)
    {
        if (!inQuotes.contains('\\'))
            return QString::fromUtf8(inQuotes);
        const QByteArray quoted = '"' + inQuotes.toByteArray() + '"';
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson('[' + quoted + ']', &error);
        return document.isArray() ? document.array().at(0).toString() : QString();
    }

private:
    bool fail(const char* reason)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1（第 %2 个字节）").arg(QString::fromUtf8(reason)).arg(m_at + 1);
        return false;
    }

    void skipBlanks()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    // The next character after blanks; 0 at the end.
    char peek()
    {
        skipBlanks();
        return m_at < m_text.size() ? m_text[m_at] : '\0';
    }

    bool consume(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    bool expect(char c)
    {
        if (consume(c))
            return true;
        return fail(m_at < m_text.size() ? "出现了不该有的字符" : "数据中途断了");
    }

    static bool isNumberStart(char c) { return c == '-' || (c >= '0' && c <= '9'); }

    bool readScalar(Scalar* scalar)
    {
        const char c = peek();
        if (isNumberStart(c)) {
            scalar->kind = Scalar::Kind::Number;
            return readNumber(&scalar->number);
        }
        if (c == 'n') {
            scalar->kind = Scalar::Kind::Null;
            return readWord("null");
        }
        scalar->kind = Scalar::Kind::Other;
        return skipValue(1);
    }

    bool readNumber(double* value)
    {
        qsizetype end = m_at;
        while (end < m_text.size() &&
               ((m_text[end] >= '0' && m_text[end] <= '9') || m_text[end] == '-' || m_text[end] == '+' ||
                m_text[end] == '.' || m_text[end] == 'e' || m_text[end] == 'E'))
            ++end;
        const char* first = m_text.data() + m_at;
        const auto [stop, error] = std::from_chars(first, m_text.data() + end, *value);
        if (error != std::errc() || stop != m_text.data() + end)
            return fail("数字的写法不对");
        m_at = end;
        return true;
    }

    bool readWord(const char* word)
    {
        const QByteArrayView expected(word);
        if (m_text.sliced(m_at).first(std::min(expected.size(), m_text.size() - m_at)) != expected)
            return fail("出现了不该有的字符");
        m_at += expected.size();
        return true;
    }

    // The bytes between the quotes, escapes left as they are.
    bool readString(QByteArrayView* text)
    {
        if (!expect('"'))
            return false;
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"')
            m_at += m_text[m_at] == '\\' ? 2 : 1;
        if (m_at >= m_text.size())
            return fail("数据中途断了");
        *text = m_text.sliced(start, m_at - start);
        ++m_at;
        return true;
    }

    bool skipValue(int depth)
    {
        if (depth > DeepestNesting)
            return fail("嵌套太深");
        switch (peek()) {
        case '"': {
            QByteArrayView ignored;
            return readString(&ignored);
        }
        case '{':
            ++m_at;
            if (consume('}'))
                return true;
            do {
                QByteArrayView ignored;
                if (!readString(&ignored) || !expect(':') || !skipValue(depth + 1))
                    return false;
            } while (consume(','));
            return expect('}');
        case '[':
            ++m_at;
            if (consume(']'))
                return true;
            do {
                if (!skipValue(depth + 1))
                    return false;
            } while (consume(','));
            return expect(']');
        case 'n':
            return readWord("null");
        case 't':
            return readWord("true");
        case 'f':
            return readWord("false");
        case '\0':
            return fail("数据中途断了");
        default: {
            double ignored = 0.0;
            return isNumberStart(peek()) ? readNumber(&ignored) : fail("出现了不该有的字符");
        }
        }
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
    QString m_error;
};

bool isPositiveNumber(const Scalar& value)
{
    return value.kind == Scalar::Kind::Number && std::isfinite(value.number) && value.number > 0.0;
}

bool isMoment(const Scalar& value)
{
    // Whole milliseconds between the years 1900 and 2200: what a day of a fund's life can be.
    constexpr double Earliest = -2208988800000.0;
    constexpr double Latest = 7258118400000.0;
    return value.kind == Scalar::Kind::Number && value.number >= Earliest && value.number <= Latest &&
           value.number == std::floor(value.number);
}

// Whether a growth the site published (in percent) is the growth from `base` to `value`: the site rounds
// it to 4 decimals up to 2020 and to 2 from 2021 on.
bool isPublishedGrowth(double published, double base, double value, const QDate& day)
{
    static const QDate TwoDecimalsFrom(2021, 1, 1);
    const double halfStep = day >= TwoDecimalsFrom ? 0.005 : 0.00005;
    // Above the rounding, room for the binary fractions of the values.
    constexpr double Slack = 1e-9;
    return std::abs((value / base - 1.0) * 100.0 - published) <= halfStep + Slack;
}

// Marks the points of closed days: every weekend point, and a weekday point whose next point's published
// growth is measured from the trading day before it and not from it. Where the growth fits both or
// neither (a payout, a value unchanged over the holiday, no growth given) the point stays a trading day.
void markClosedDays(NetValueHistory& history, const QList<UnitItem>& items)
{
    qsizetype lastTrading = -1;
    for (qsizetype i = 0; i < history.size(); ++i) {
        NetValuePoint& point = history[i];
        if (!isWeekday(point.date)) {
            point.tradingDay = false;
            continue;
        }
        if (lastTrading >= 0 && i + 1 < history.size() && items.at(i + 1).growth.kind == Scalar::Kind::Number) {
            const NetValuePoint& next = history.at(i + 1);
            const double published = items.at(i + 1).growth.number;
            const bool fromPoint = isPublishedGrowth(published, point.unitValue, next.unitValue, next.date);
            const bool fromBefore =
                isPublishedGrowth(published, history.at(lastTrading).unitValue, next.unitValue, next.date);
            if (fromBefore && !fromPoint) {
                point.tradingDay = false;
                continue;
            }
        }
        lastTrading = i;
    }
}

// The two arrays of a history: the unit values with their growth and notes, and the accumulated values.
const QByteArray TrendVariables[2] = {QByteArrayLiteral("Data_netWorthTrend"), QByteArrayLiteral("Data_ACWorthTrend")};

// Each of the functions below returns the message for the user when the script is not a history, and an
// empty text when it reads on.

QString otherFundError(const QByteArray& script, const QString& code)
{
    static const QRegularExpression codeAssignment(QStringLiteral(R"(\bfS_code\s*=\s*["']([^"']*)["'])"));
    const QRegularExpressionMatch named = codeAssignment.match(QString::fromUtf8(script.left(4096)));
    if (named.hasMatch() && named.captured(1).trimmed() != code)
        return QStringLiteral("网站送来的是基金 %1 的净值，不是 %2 的。").arg(named.captured(1), code);
    return QString();
}

// Sets `arrays` to the text of the two arrays, each from its '[' to its ']'.
QString findTrendArrays(const QByteArray& script, const QString& code, QByteArrayView (*arrays)[2])
{
    for (int v = 0; v < 2; ++v) {
        const QString name = QString::fromLatin1(TrendVariables[v]);
        const qsizetype start = arrayStart(script, TrendVariables[v]);
        if (start < 0)
            return QStringLiteral("网站的答复里没有净值数据 %1，也许网站不认识基金 %2。").arg(name, code);
        const qsizetype end = arrayEnd(script, start);
        if (end < 0)
            return QStringLiteral("网站的答复不完整：净值数据 %1 中途断了。").arg(name);
        (*arrays)[v] = QByteArrayView(script).sliced(start, end - start + 1);
    }
    return QString();
}

// Reads the array of TrendVariables[variable] into `items`, one item a ReadItem. `typicalItemBytes` sizes
// the list once up front: a history holds thousands of items.
template <typename Item, bool (ArrayReader::*ReadItem)(Item*)>
QString readTrendItems(int variable, QByteArrayView array, qsizetype typicalItemBytes, QList<Item>* items)
{
    items->reserve(array.size() / typicalItemBytes);
    ArrayReader reader(array);
    if (reader.readArray([items](ArrayReader& itemReader) {
            items->append(Item());
            return (itemReader.*ReadItem)(&items->last());
        }))
        return QString();
    return QStringLiteral("网站的净值数据 %1 格式不对：%2")
        .arg(QString::fromLatin1(TrendVariables[variable]), reader.errorString());
}

// Sets *date to the day of an item's moment. The item is refused when its moment is no day, its value
// does not fit (`valueError` says why) or its day does not come after `previous` (invalid for the first).
QString readItemDay(const Scalar& moment, bool valueFits, const QString& valueError, const QDate& previous, QDate* date)
{
    if (!isMoment(moment))
        return QStringLiteral("网站的净值数据里有不是日期的值。");
    if (!valueFits)
        return valueError;
    *date = NetValueScript::beijingDate(qint64(moment.number));
    if (previous.isValid() && *date <= previous)
        return QStringLiteral("网站的净值数据日期顺序不对或有重复（%1）。").arg(date->toString(Qt::ISODate));
    return QString();
}

QString readAccumulated(const QList<PairItem>& pairItems, QHash<QDate, std::optional<double>>* accumulatedByDate)
{
    accumulatedByDate->reserve(pairItems.size());
    QDate previous;
    for (const PairItem& pair : pairItems) {
        const bool valueFits =
            pair.size >= 2 && (pair.accumulated.kind == Scalar::Kind::Null || isPositiveNumber(pair.accumulated));
        QDate date;
        const QString error =
            readItemDay(pair.moment, valueFits, QStringLiteral("网站的累计净值里有不是正数的值。"), previous, &date);
        if (!error.isEmpty())
            return error;
        previous = date;
        accumulatedByDate->insert(
            date, pair.accumulated.kind == Scalar::Kind::Null ? std::nullopt : std::optional(pair.accumulated.number));
    }
    return QString();
}

QString readUnitValues(const QList<UnitItem>& unitItems, const QHash<QDate, std::optional<double>>& accumulatedByDate,
                       NetValueHistory* history)
{
    history->reserve(unitItems.size());
    for (const UnitItem& item : unitItems) {
        QDate date;
        const QString error =
            readItemDay(item.moment, isPositiveNumber(item.unit), QStringLiteral("网站的单位净值里有不是正数的值。"),
                        history->isEmpty() ? QDate() : history->constLast().date, &date);
        if (!error.isEmpty())
            return error;
        NetValuePoint point{date, item.unit.number, accumulatedByDate.value(date)};
        if (!item.note.isEmpty()) {
            const NetValueScript::DayNote note = NetValueScript::readDayNote(ArrayReader::stringText(item.note));
            point.payoutPerShare = note.payoutPerShare;
            point.splitRatio = note.splitRatio;
        }
        history->append(point);
    }
    return QString();
}

} // namespace

NetValueScript::DayNote NetValueScript::readDayNote(const QString& text)
{
    // "每份派现金0.0150元", "每10份派现金0.15元", "每份基金份额派现金…"
    static const QRegularExpression payout(
        QStringLiteral(R"(每\s*([0-9]*\.?[0-9]*)\s*份[^派]{0,8}派(?:发)?现金\s*([0-9]+\.?[0-9]*)\s*元)"));
    // "每份基金份额折算1.0203份", "每份基金份额分拆1.5份", "折算：…折算0.9876份"
    static const QRegularExpression split(QStringLiteral(R"((?:折算|分拆|拆分)\s*([0-9]+\.?[0-9]*)\s*份)"));
    DayNote note;
    const QRegularExpressionMatch paid = payout.match(text);
    if (paid.hasMatch()) {
        const double per = paid.captured(1).isEmpty() ? 1.0 : paid.captured(1).toDouble();
        const double cash = paid.captured(2).toDouble();
        if (per > 0 && std::isfinite(cash) && cash > 0)
            note.payoutPerShare = cash / per;
    }
    const QRegularExpressionMatch divided = split.match(text);
    if (divided.hasMatch()) {
        const double ratio = divided.captured(1).toDouble();
        if (std::isfinite(ratio) && ratio > 0)
            note.splitRatio = ratio;
    }
    return note;
}

QDate NetValueScript::beijingDate(qint64 milliseconds)
{
    const qint64 shifted = milliseconds + BeijingOffsetMs;
    const qint64 days =
        shifted >= 0 ? shifted / MillisecondsPerDay : -((-shifted + MillisecondsPerDay - 1) / MillisecondsPerDay);
    return QDate::fromJulianDay(UnixEpochJulianDay + days);
}

std::optional<NetValueHistory> NetValueScript::fail(const QString& message)
{
    m_error = message;
    return std::nullopt;
}

std::optional<NetValueHistory> NetValueScript::read(const QByteArray& script, const QString& code)
{
    m_error = otherFundError(script, code);
    QByteArrayView arrays[2];
    if (m_error.isEmpty())
        m_error = findTrendArrays(script, code, &arrays);
    QList<UnitItem> unitItems;
    QList<PairItem> pairItems;
    if (m_error.isEmpty())
        m_error = readTrendItems<UnitItem, &ArrayReader::readUnitItem>(0, arrays[0], 64, &unitItems);
    if (m_error.isEmpty())
        m_error = readTrendItems<PairItem, &ArrayReader::readPairItem>(1, arrays[1], 24, &pairItems);
    if (!m_error.isEmpty())
        return std::nullopt;
    if (unitItems.isEmpty())
        return fail(QStringLiteral("网站没有基金 %1 的净值数据。").arg(code));
    QHash<QDate, std::optional<double>> accumulatedByDate;
    NetValueHistory history;
    m_error = readAccumulated(pairItems, &accumulatedByDate);
    if (m_error.isEmpty())
        m_error = readUnitValues(unitItems, accumulatedByDate, &history);
    if (!m_error.isEmpty())
        return std::nullopt;
    markClosedDays(history, unitItems);
    return history;
}
