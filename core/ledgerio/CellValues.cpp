#include "CellValues.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace {

// Full-width digits, letters and signs (as typed with a Chinese input method) as their ASCII forms.
QString halfWidth(const QString& text)
{
    const auto isFullWidth = [](QChar ch) {
        const char16_t code = ch.unicode();
        return (code >= 0xFF01 && code <= 0xFF5E) || code == 0x3000;
    };
    // Most cells have no full-width character; they are shared, not copied.
    if (std::none_of(text.cbegin(), text.cend(), isFullWidth))
        return text;
    QString result = text;
    for (QChar& ch : result) {
        const char16_t code = ch.unicode();
        if (code >= 0xFF01 && code <= 0xFF5E)
            ch = QChar(char16_t(code - 0xFEE0));
        else if (code == 0x3000)
            ch = QLatin1Char(' ');
    }
    return result;
}

bool isAsciiDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool areAsciiDigits(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), isAsciiDigit);
}

// The day of a cell written yyyy-MM-dd (or with / or . between), the form most statements use, read
// without the patterns that cover every other form.
std::optional<QDate> isoDate(const QString& written)
{
    const auto isSeparator = [](QChar ch) {
        return ch == QLatin1Char('-') || ch == QLatin1Char('/') || ch == QLatin1Char('.');
    };
    const QStringView view(written);
    if (view.size() != 10 || !isSeparator(view[4]) || !isSeparator(view[7]) || !areAsciiDigits(view.sliced(0, 4)) ||
        !areAsciiDigits(view.sliced(5, 2)) || !areAsciiDigits(view.sliced(8, 2)))
        return std::nullopt;
    return QDate(view.sliced(0, 4).toInt(), view.sliced(5, 2).toInt(), view.sliced(8, 2).toInt());
}

bool isBlank(QChar ch)
{
    return ch.isSpace() || ch == QChar(0x3000) || ch == QChar(0xFEFF);
}

QString trimmedOfBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

std::optional<QDate> dayNumberDate(const QString& text)
{
    // Five digits cover 1927 to 2173; a shorter number in a date column is no day of a statement.
    static const QRegularExpression dayNumber(QStringLiteral("^(\\d{5})(\\.\\d+)?$"));
    const auto match = dayNumber.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Spreadsheets count days from 1899-12-30 (their day 60 is a 29 February 1900 that never was).
    return QDate(1899, 12, 30).addDays(match.captured(1).toLongLong());
}

// The value of a plain decimal (an optional minus, digits without a leading zero, an optional point with
// digits), read without the locale machinery of QString::toDouble, which costs more than the rest of a
// row's reading. Both round correctly, so they agree; any other form is left to toDouble.
std::optional<double> plainDecimal(const QString& written)
{
    constexpr qsizetype LongestPlain = 32;
    const qsizetype length = written.size();
    if (length == 0 || length > LongestPlain)
        return std::nullopt;
    char ascii[LongestPlain];
    qsizetype at = written.front() == QLatin1Char('-') ? 1 : 0;
    const qsizetype integerStart = at;
    while (at < length && isAsciiDigit(written[at]))
        ++at;
    const qsizetype integerDigits = at - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && written[integerStart] == QLatin1Char('0')))
        return std::nullopt;
    if (at < length && written[at] == QLatin1Char('.')) {
        const qsizetype fractionStart = ++at;
        while (at < length && isAsciiDigit(written[at]))
            ++at;
        if (at == fractionStart)
            return std::nullopt;
    }
    if (at != length)
        return std::nullopt;
    for (qsizetype index = 0; index < length; ++index)
        ascii[index] = char(written[index].unicode());
    double value = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + length, value);
    if (error != std::errc() || end != ascii + length)
        return std::nullopt;
    return value;
}

} // namespace

QString cellText(const QString& raw)
{
    // Most cells are written plainly: no padding, no formula quotes, no text mark. They are shared as they are.
    if (!raw.isEmpty() && !isBlank(raw.front()) && !isBlank(raw.back()) && raw.front() != QLatin1Char('=') &&
        raw.front() != QLatin1Char('\''))
        return raw;
    QString text = trimmedOfBlanks(raw);
    if (text.size() >= 3 && text.startsWith(QLatin1String("=\"")) && text.endsWith(QLatin1Char('"')))
        text = trimmedOfBlanks(text.mid(2, text.size() - 3));
    if (text.startsWith(QLatin1Char('\'')))
        text = trimmedOfBlanks(text.mid(1));
    return text;
}

std::optional<QDate> cellDate(const QString& text)
{
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/"
                       ".月]\\s*(\\d{1,2})\\s*日?(?:[\\sT]+\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    static const QRegularExpression compact(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:\\s+\\d{1,2}:?\\d{2}(?::?\\d{2})?)?$"));
    const QString written = halfWidth(cellText(text)).trimmed();
    if (const auto date = isoDate(written))
        return date->isValid() ? date : std::nullopt;
    for (const QRegularExpression* pattern : {&separated, &compact}) {
        const auto match = pattern->match(written);
        if (!match.hasMatch())
            continue;
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    return dayNumberDate(written);
}

std::optional<double> cellNumber(const QString& text)
{
    QString written = halfWidth(cellText(text));
    written.remove(QLatin1Char(',')).remove(QLatin1Char(' ')).remove(QChar(0xFFE5)).remove(QChar(0x00A5));
    for (const QString& unit : {QStringLiteral("元"), QStringLiteral("份"), QStringLiteral("股"), QStringLiteral("%")})
        if (written.endsWith(unit))
            written.chop(unit.size());
    bool negative = false;
    if (written.size() > 2 && written.startsWith(QLatin1Char('(')) && written.endsWith(QLatin1Char(')'))) {
        negative = true;
        written = written.mid(1, written.size() - 2);
    }
    // Digits with a sign, a point and an exponent only: toDouble alone would also take "inf" and "nan".
    const bool numeral = std::all_of(written.cbegin(), written.cend(), [](QChar ch) {
        return ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+') ||
               ch == QLatin1Char('e') || ch == QLatin1Char('E');
    });
    if (!numeral)
        return std::nullopt;
    std::optional<double> value = plainDecimal(written);
    if (!value) {
        bool isNumber = false;
        value = written.toDouble(&isNumber);
        if (!isNumber)
            return std::nullopt;
    }
    return negative ? -*value : *value;
}

std::optional<QString> cellCode(const QString& text)
{
    QString written = halfWidth(cellText(text));
    if (written.size() == 6 && areAsciiDigits(written))
        return written; // the common form, without the pattern
    written.remove(QLatin1Char(' '));
    written = std::move(written).toUpper();
    static const QRegularExpression marked(QStringLiteral("^(?:SH|SZ)?(\\d{1,6})(?:\\.0+)?(?:\\.(?:OF|SH|SZ|SS))?$"));
    const auto match = marked.match(written);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).rightJustified(6, QLatin1Char('0'));
}

double roundedTo(double value, int decimals)
{
    static constexpr double scales[]{1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    const double scale = decimals >= 0 && decimals <= 6 ? scales[decimals] : std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
