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

bool hasNonAscii(QByteArrayView bytes)
{
    for (char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return true;
    return false;
}

// A file that is not UTF-8 as a whole: each line is UTF-8 when it holds non-ASCII bytes that are valid
// UTF-8 (GBK text almost never is), else GB18030. Neighbouring GB18030 lines are decoded in one go, since
// the line break is never part of a GB18030 character; a GBK file is then a single call.
std::optional<QString> decodedByLine(const QByteArray& bytes)
{
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb18030.isValid())
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString utf8Line;
    QString text;
    text.reserve(bytes.size());
    qsizetype gbStart = 0; // where the lines not yet decoded start
    const auto appendGb18030 = [&](qsizetype end) {
        text.append(gb18030.decode(QByteArrayView(bytes).sliced(gbStart, end - gbStart)));
        return !gb18030.hasError();
    };
    for (qsizetype lineStart = 0; lineStart <= bytes.size();) {
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(lineStart, lineEnd - lineStart);
        if (hasNonAscii(line)) {
            utf8.resetState();
            utf8Line.resize(utf8.requiredSpace(line.size()));
            utf8Line.truncate(utf8.appendToBuffer(utf8Line.data(), line) - utf8Line.constData());
            if (!utf8.hasError()) {
                if (!appendGb18030(lineStart))
                    return std::nullopt;
                text.append(utf8Line);
                gbStart = lineEnd;
            }
        }
        lineStart = lineEnd + 1;
    }
    if (!appendGb18030(bytes.size()))
        return std::nullopt;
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
    // A cell is copied out of the text in runs, not character by character: most cells are a single run.
    QString cell;
    qsizetype runStart = 0;
    const auto endRun = [&](qsizetype end) {
        if (end > runStart)
            cell.append(QStringView(text).sliced(runStart, end - runStart));
    };
    const auto endCell = [&](qsizetype end) {
        endRun(end);
        row.cells.append(std::move(cell));
        cell = QString();
    };
    int line = 1;
    bool quoted = false;
    bool cellStarted = false; // a non-blank character or quote was seen in the cell
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length; ++at) {
        const QChar ch = text[at];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                endRun(at);
                runStart = at + 1; // a doubled quote keeps its second half
                if (at + 1 < length && text[at + 1] == QLatin1Char('"'))
                    ++at;
                else
                    quoted = false;
                continue;
            }
            if (ch == QLatin1Char('\n'))
                ++line;
            continue;
        }
        if (ch == delimiter) {
            endCell(at);
            runStart = at + 1;
            cellStarted = false;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            endCell(at);
            if (ch == QLatin1Char('\r') && at + 1 < length && text[at + 1] == QLatin1Char('\n'))
                ++at;
            runStart = at + 1;
            const qsizetype width = row.cells.size();
            rows.append(std::move(row));
            row = SheetRow{++line, {}};
            row.cells.reserve(width);
            cellStarted = false;
        } else if (ch == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
            cell.clear(); // blanks before the opening quote were padding
            runStart = at + 1;
        } else {
            cellStarted = cellStarted || !ch.isSpace();
        }
    }
    endRun(length);
    if (!cell.isEmpty() || !row.cells.isEmpty()) {
        row.cells.append(std::move(cell));
        rows.append(std::move(row));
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
