/*
 * Reads numbers out of typed text and writes numbers, percentages and date-times as fixed text. A
 * file-local scanner measures the numeric prefix: an optional sign, digits with an optional point,
 * and an exponent only when digits follow it. leadingNumber and isNumberText both rely on that
 * measured prefix. The writers format without exponents, cut trailing zeros and turn "-0" into
 * "0".
 */
#include "ValueText.h"

#include <QLocale>

#include <cmath>

namespace {

bool isSignAt(const QString& text, qsizetype i)
{
    // Stays false past the end of the text, so callers can probe any index.
    return i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'));
}

// Moves i past the ASCII digits at i and returns how many there were.
qsizetype skipDigits(const QString& text, qsizetype& i)
{
    const qsizetype first = i;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    return i - first;
}

// Length of the numeric prefix of text starting at `start`, 0 when there is none.
qsizetype numberPrefixLength(const QString& text, qsizetype start)
{
    // Example: " -1.5e2x" starting at 1 gives 6 ("-1.5e2"); "1e" gives 1, because an exponent
    // without digits is left out; "." and "+" give 0.
    qsizetype i = start;
    if (isSignAt(text, i))
        ++i;
    qsizetype digits = skipDigits(text, i);
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        digits += skipDigits(text, i);
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype exponent = i + 1;
        if (isSignAt(text, exponent))
            ++exponent;
        if (skipDigits(text, exponent) > 0)
            i = exponent;
    }
    return i - start;
}

qsizetype firstNonBlank(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

} // namespace

double leadingNumber(const QString& text)
{
    // Blanks are skipped first, so the prefix is measured from the first visible character.
    const qsizetype start = firstNonBlank(text);
    const qsizetype length = numberPrefixLength(text, start);
    if (length == 0)
        return 0.0;
    const double value = QStringView(text).mid(start, length).toDouble();
    // A prefix such as "1e999" that does not fit a double reads as 0 instead of infinity.
    return std::isfinite(value) ? value : 0.0;
}

bool isNumberText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The whole trimmed text must be the prefix: "1e5" counts as a number, while "1e" and "12abc"
    // do not.
    return !trimmed.isEmpty() && numberPrefixLength(trimmed, 0) == trimmed.size();
}

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Write exponent forms out in full, keeping 15 significant digits.
        const int magnitude = value == 0.0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
        const int decimals = std::clamp(14 - magnitude, 0, 340);
        text = QString::number(value, 'f', decimals);
        // Zeros are trimmed only after a point, so the integer zeros of "100000000000000000000"
        // stay.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    // Negative zero, and negatives too small to show, would otherwise print with a sign.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

qint64 roundHalfEven(double value)
{
    return qint64(std::nearbyint(value)); // the default rounding mode is to nearest, ties to even
}

QString recordDateTime(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parseRecordDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDateTime moment = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return moment;
}

QString twoDecimals(double value)
{
    // Grids format hundreds of thousands of cells, so the common case avoids the general formatter.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return QString::number(value, 'f', 2);
    // Below 1e15 the value times 100 fits a long long. Example: 3.456 gives 346 cents and is
    // written backward as "6", "4", ".", "3", giving "3.46"; 0.05 gives "0.05".
    const long long cents = std::llround(value * 100.0);
    // The magnitude is taken in unsigned arithmetic, and the sign is added at the end only when
    // the cents are nonzero, so -0.004 gives "0.00".
    unsigned long long remaining = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    char digits[32];
    int start = int(sizeof digits);
    digits[--start] = char('0' + remaining % 10);
    remaining /= 10;
    digits[--start] = char('0' + remaining % 10);
    remaining /= 10;
    digits[--start] = '.';
    // The do-while writes at least one integer digit, so a value below 1 still gets its leading
    // "0".
    do {
        digits[--start] = char('0' + remaining % 10);
        remaining /= 10;
    } while (remaining != 0);
    if (cents < 0)
        digits[--start] = '-';
    return QString::fromLatin1(digits + start, qsizetype(sizeof digits) - start);
}

QString percentText(double percentage)
{
    return QString::number(percentage, 'f', 2) + QLatin1Char('%');
}

QString percentText(const std::optional<double>& percentage, const QString& noValueText)
{
    return percentage ? percentText(*percentage) : noValueText;
}
