#include "StatementText.h"

#include <QStringDecoder>

namespace {

std::optional<QString> decodedWhole(const QByteArray& bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool hasNonAscii(const QByteArray& bytes)
{
    for (char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return true;
    return false;
}

// A file that is not UTF-8 as a whole: each line is UTF-8 when it holds non-ASCII bytes that are valid
// UTF-8 (GBK text almost never is), else GB18030.
std::optional<QString> decodedByLine(const QByteArray& bytes)
{
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb18030.isValid())
        return std::nullopt;
    QString text;
    for (const QByteArray& line : bytes.split('\n')) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = utf8.decode(line);
        if (utf8.hasError() || !hasNonAscii(line)) {
            decoded = gb18030.decode(line);
            if (gb18030.hasError())
                return std::nullopt;
        }
        if (!text.isNull())
            text.append(QLatin1Char('\n'));
        text.append(decoded);
    }
    return text;
}

} // namespace

std::optional<QString> decodedStatementText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodedWhole(bytes.mid(3), QStringDecoder::Utf8);
    if (bytes.startsWith("\xFF\xFE"))
        return decodedWhole(bytes.mid(2), QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodedWhole(bytes.mid(2), QStringDecoder::Utf16BE);
    if (bytes.contains('\0'))
        return std::nullopt;
    if (auto text = decodedWhole(bytes, QStringDecoder::Utf8))
        return text;
    return decodedByLine(bytes);
}

SheetRows delimitedRows(const QString& text, QChar delimiter)
{
    SheetRows rows;
    SheetRow row{1, {}};
    QString cell;
    int line = 1;
    bool quoted = false;
    bool cellStarted = false; // a non-blank character or quote was seen in the cell
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length; ++at) {
        const QChar ch = text[at];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (at + 1 < length && text[at + 1] == QLatin1Char('"'))
                    cell.append(text[++at]);
                else
                    quoted = false;
                continue;
            }
            if (ch == QLatin1Char('\n'))
                ++line;
            cell.append(ch);
            continue;
        }
        if (ch == delimiter) {
            row.cells.append(cell);
            cell.clear();
            cellStarted = false;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && at + 1 < length && text[at + 1] == QLatin1Char('\n'))
                ++at;
            row.cells.append(cell);
            rows.append(row);
            row = SheetRow{++line, {}};
            cell.clear();
            cellStarted = false;
        } else if (ch == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
            cell.clear(); // blanks before the opening quote were padding
        } else {
            cellStarted = cellStarted || !ch.isSpace();
            cell.append(ch);
        }
    }
    if (!cell.isEmpty() || !row.cells.isEmpty()) {
        row.cells.append(cell);
        rows.append(row);
    }
    return rows;
}

QList<QChar> statementDelimiters()
{
    return {QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(';')};
}

QString textSample(const QString& text)
{
    // Titles and account lines above a header take a few lines, never a hundred.
    constexpr int SampleLines = 100;
    constexpr qsizetype SampleLength = 64 * 1024;
    qsizetype end = 0;
    for (int line = 0; line < SampleLines && end >= 0 && end < SampleLength; ++line)
        end = text.indexOf(QLatin1Char('\n'), end + (line > 0 ? 1 : 0));
    return end < 0 ? text.left(SampleLength) : text.left(std::min(end, SampleLength));
}
