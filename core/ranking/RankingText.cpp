/*
 * Reads ranking cell text: trimBlanks strips only spaces from both ends, and lenientNumber copies
 * the leading sign, digits and first point into an ASCII buffer for a parse that does not depend
 * on the locale.
 */
#include "RankingText.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <cmath>

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin).toString();
}

double lenientNumber(QStringView text)
{
    QVarLengthArray<char, 32> number;
    // A sign is kept only as the first kept character; once anything is kept, a sign ends the
    // number, so "1-2" reads 1.
    bool signAllowed = true;
    bool pointSeen = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        const bool isSign = c == QLatin1Char('-') || c == QLatin1Char('+');
        if (isSign && signAllowed) {
            number.append(char(c.unicode()));
        } else if (c == QLatin1Char('.') && !pointSeen) {
            number.append('.');
            pointSeen = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number.append(char(c.unicode()));
        } else {
            break;
        }
        signAllowed = false;
    }
    bool ok = false;
    // QByteArray::toDouble reads the C locale's decimal point whatever the user's locale is.
    const double value = QByteArray::fromRawData(number.data(), number.size()).toDouble(&ok);
    // An empty buffer, a lone sign or point, or a value too large for a double gives 0.
    return ok && std::isfinite(value) ? value : 0;
}
