#include "ServiceFund.h"

#include <QList>
#include <QVarLengthArray>

#include <array>
#include <charconv>

namespace {

constexpr qsizetype RequiredFields = 16;
constexpr qsizetype DateField = 3;
constexpr qsizetype InceptionField = 16;
constexpr qsizetype RangeField = 18;
// A return over a range below -100 % lost more than everything, and one above 100,000 % is no fund's:
// either is a record gone wrong, not a figure to average.
constexpr double LowestRangeReturn = -100.0;
constexpr double HighestRangeReturn = 100000.0;
// Real fund names stay under 40 characters; a longer one is a record gone wrong, not a name to store.
constexpr qsizetype LongestName = 100;
// A numeric character reference beyond this is no character.
constexpr uint LastCodePoint = 0x10FFFF;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// yyyy-MM-dd
bool isDate(QStringView field)
{
    if (field.size() != 10 || field[4] != QLatin1Char('-') || field[7] != QLatin1Char('-'))
        return false;
    return isDigits(field.first(4)) && isDigits(field.sliced(5, 2)) && isDigits(field.sliced(8, 2));
}

// An optional sign, digits with at most one decimal point, at least one digit; empty reads 0.
std::optional<double> figure(QStringView field)
{
    if (field.isEmpty())
        return 0.0;
    qsizetype at = field[0] == QLatin1Char('-') || field[0] == QLatin1Char('+') ? 1 : 0;
    bool digitSeen = false;
    bool pointSeen = false;
    for (; at < field.size(); ++at) {
        if (isDigit(field[at]))
            digitSeen = true;
        else if (field[at] == QLatin1Char('.') && !pointSeen)
            pointSeen = true;
        else
            return std::nullopt;
    }
    if (!digitSeen)
        return std::nullopt;
    // The field is plain ASCII by now; from_chars reads it without the locale machinery that
    // QString::toDouble goes through, which would cost more than the rest of reading a record.
    QVarLengthArray<char, 32> text;
    for (const QChar c : field.sliced(field[0] == QLatin1Char('+') ? 1 : 0))
        text.append(char(c.unicode()));
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional<double>(value) : std::nullopt;
}

struct NamedReference {
    QStringView name;
    char16_t character;
};

constexpr std::array<NamedReference, 6> NamedReferences{
    {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u'\u00A0'}}};

// The characters a reference "&...;" stands for; empty when it is none of the known ones.
QString referenceText(QStringView reference)
{
    for (const NamedReference& named : NamedReferences) {
        if (reference == named.name)
            return QString(QChar(named.character));
    }
    if (reference.size() < 2 || reference[0] != QLatin1Char('#'))
        return {};
    const bool hex = reference[1] == QLatin1Char('x') || reference[1] == QLatin1Char('X');
    bool ok = false;
    const uint codePoint = reference.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || codePoint == 0 || codePoint > LastCodePoint)
        return {};
    const char32_t character = codePoint;
    return QString::fromUcs4(&character, 1);
}

} // namespace

QString decodeEntities(QStringView text)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString decoded;
    decoded.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), at);
        if (amp < 0)
            break;
        decoded += text.sliced(at, amp - at);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), amp + 1);
        const QString character = semicolon < 0 ? QString() : referenceText(text.sliced(amp + 1, semicolon - amp - 1));
        if (character.isEmpty()) {
            decoded += QLatin1Char('&');
            at = amp + 1;
        } else {
            decoded += character;
            at = semicolon + 1;
        }
    }
    decoded += text.sliced(at);
    return decoded;
}

namespace {

// A record read: the fund and the record's fields, those behind the name shifted by the commas the
// name held.
struct ReadRecord {
    ServiceFund fund;
    QList<QStringView> fields;
    qsizetype shift = 0;
};

// Split at its commas into no more than the fields a fund can use: those up to the range's return behind a
// name of LongestName commas. The last field keeps the rest, so a record padded with a great many empty
// fields costs no more than a short one.
QList<QStringView> leadingFields(QStringView record)
{
    constexpr qsizetype MostFields = RangeField + LongestName + 2;
    QList<QStringView> fields;
    qsizetype start = 0;
    for (qsizetype comma = record.indexOf(QLatin1Char(',')); comma >= 0 && fields.size() < MostFields - 1;
         comma = record.indexOf(QLatin1Char(','), start)) {
        fields.append(record.sliced(start, comma - start));
        start = comma + 1;
    }
    fields.append(record.sliced(start));
    return fields;
}

std::optional<ReadRecord> readRecord(QStringView record)
{
    const QList<QStringView> fields = leadingFields(record);
    if (fields.size() < RequiredFields)
        return std::nullopt;
    // The name is the one field that may hold commas; the date field behind the pinyin abbreviation
    // shows how many it held.
    qsizetype shift = 0;
    if (!fields[DateField].isEmpty() && !isDate(fields[DateField])) {
        qsizetype date = DateField + 1;
        while (date < fields.size() && !isDate(fields[date]))
            ++date;
        if (date == fields.size())
            return std::nullopt;
        shift = date - DateField;
    }
    if (fields.size() < RequiredFields + shift || !isDigits(fields[0]))
        return std::nullopt;

    ServiceFund fund;
    fund.code = fields[0].toString();
    const QStringView name = record.sliced(fields[0].size() + 1, fields[1 + shift].end() - fields[1].begin());
    fund.name = decodeEntities(name).trimmed();
    if (fund.name.size() > LongestName && fund.name.toUcs4().size() > LongestName)
        return std::nullopt;
    const std::array<std::pair<qsizetype, double*>, 10> figures{{{4, &fund.unitvalue},
                                                                 {7, &fund.zhourate},
                                                                 {8, &fund.yuerate},
                                                                 {9, &fund.sanyuerate},
                                                                 {10, &fund.liuyuerate},
                                                                 {11, &fund.yinianrate},
                                                                 {12, &fund.ernianrate},
                                                                 {13, &fund.sannianrate},
                                                                 {14, &fund.jinnianrate},
                                                                 {15, &fund.zongrate}}};
    for (const auto& [index, value] : figures) {
        const std::optional<double> read = figure(fields[index + shift]);
        if (!read)
            return std::nullopt;
        *value = *read;
    }
    return ReadRecord{std::move(fund), fields, shift};
}

} // namespace

std::optional<ServiceFund> readServiceFund(QStringView record)
{
    std::optional<ReadRecord> read = readRecord(record);
    if (!read)
        return std::nullopt;
    return std::move(read->fund);
}

std::optional<ServiceRangeFund> readServiceRangeFund(QStringView record)
{
    const std::optional<ReadRecord> read = readRecord(record);
    if (!read || read->fields.size() <= RangeField + read->shift)
        return std::nullopt;
    const QStringView rangeField = read->fields[RangeField + read->shift];
    ServiceRangeFund fund{read->fund.code, read->fund.name, {}, {}};
    if (!rangeField.isEmpty()) {
        fund.rate = figure(rangeField);
        if (!fund.rate || !(*fund.rate >= LowestRangeReturn && *fund.rate <= HighestRangeReturn))
            return std::nullopt;
    }
    const QStringView inception = read->fields[InceptionField + read->shift];
    if (isDate(inception))
        fund.inception = QDate::fromString(inception.toString(), Qt::ISODate);
    return fund;
}
