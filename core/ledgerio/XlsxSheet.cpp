/*
 * Reads the first worksheet of an .xlsx workbook held in memory. minizip reads the zip container
 * through the callbacks below, which work on a MemoryFile. Workbook finds each part and streams it
 * through PartDevice into a QXmlStreamReader, stopping any part that unpacks past LargestPart.
 * firstWorksheetRows reads the shared strings first, because sheet cells refer to them by index.
 * It then follows workbook.xml and its relations to the first sheet's part and gathers that
 * sheet's rows, returning a Chinese error text whenever a step fails.
 */
#include "XlsxSheet.h"

#include <unzip.h>

#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// A part bigger than this unpacked is no statement but a zip bomb.
constexpr qint64 LargestPart = qint64(1) << 30;
// Statements have a few dozen columns; a cell far to the right would only make every row huge.
constexpr int MostColumns = 1024;

// The workbook's bytes as the file minizip reads: it reads zip containers from memory through these.
struct MemoryFile {
    // Points at the caller's array, so those bytes must outlive the Workbook that reads them.
    const QByteArray* bytes = nullptr;
    qint64 position = 0;
};

// Returns the opaque pointer, which is the Workbook's m_file, so every later callback receives the
// MemoryFile as its stream.
voidpf openMemory(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong readMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* file = static_cast<MemoryFile*>(stream);
    // Gives what is left, capped at the size asked for: with 100 bytes at position 90, a request
    // for 64 gets 10, and a position at the end gets 0.
    const qint64 count = std::clamp<qint64>(file->bytes->size() - file->position, 0, qint64(size));
    std::copy_n(file->bytes->constData() + file->position, count, static_cast<char*>(buffer));
    file->position += count;
    return uLong(count);
}

// The container is only read; any write reports zero bytes written.
uLong writeNothing(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T tellMemory(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<MemoryFile*>(stream)->position);
}

long seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(stream);
    // Any origin other than SET or CUR counts from the end of the bytes.
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                        : origin == ZLIB_FILEFUNC_SEEK_CUR ? file->position
                                                           : file->bytes->size();
    const qint64 target = base + qint64(offset);
    // Refusing targets outside the bytes keeps position within 0..size, which readMemory's
    // arithmetic relies on.
    if (target < 0 || target > file->bytes->size())
        return -1;
    file->position = target;
    return 0;
}

int closeMemory(voidpf, voidpf)
{
    return 0;
}

// The error callback never reports an error of its own.
int noError(voidpf, voidpf)
{
    return 0;
}

// The part of the workbook being unpacked, read as a stream so that a large sheet is never whole in memory.
class PartDevice : public QIODevice
{
public:
    explicit PartDevice(unzFile zip) : m_zip(zip) { open(QIODevice::ReadOnly); }

    // Counts the bytes actually unpacked, so a part whose directory entry understates its size is
    // still stopped once it passes LargestPart.
    bool tooLarge() const { return m_unpacked > LargestPart; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (tooLarge())
            return -1;
        // At most 1 MiB per call, which fits the unsigned length; a count of 0 means the part has
        // ended.
        const int count = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (count < 0)
            return -1;
        m_unpacked += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    // The part can only be read forward, as minizip unpacks it.
    bool isSequential() const override { return true; }

private:
    unzFile m_zip;
    qint64 m_unpacked = 0;
};

class Workbook
{
public:
    explicit Workbook(const QByteArray& bytes) : m_file{&bytes, 0}
    {
        // The order follows zlib_filefunc64_def's fields; &m_file becomes the opaque pointer
        // handed to openMemory.
        zlib_filefunc64_def functions{openMemory, readMemory,  writeNothing, tellMemory,
                                      seekMemory, closeMemory, noError,      &m_file};
        // The name is passed to openMemory, which ignores it; m_zip stays null when the bytes are
        // no zip container.
        m_zip = unzOpen2_64("workbook", &functions);
    }
    ~Workbook()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    // A copy would close the same unzFile twice and keep an opaque pointer to the other object's
    // m_file.
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Part names are compared without case, as the package format says.
    bool has(const QString& part) { return unzLocateFile(m_zip, part.toUtf8().constData(), 2) == UNZ_OK; }

    // Runs `read` over the part's XML; false when the part is missing, too big, damaged or not well-formed.
    template <typename Read>
    bool readPart(const QString& part, Read read)
    {
        // has() makes the part current, so the info read next belongs to that part.
        unz_file_info64 info;
        // The declared size is checked before unpacking starts; the device checks the real size
        // while reading.
        if (!has(part) || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            qint64(info.uncompressed_size) > LargestPart || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        PartDevice device(m_zip);
        QXmlStreamReader xml(&device);
        read(xml);
        // The part counts as whole only if the XML parsed without error and the size cap was never
        // passed.
        const bool whole = !xml.hasError() && !device.tooLarge();
        // The part is closed even after a failure, so the next readPart starts from a closed part.
        return unzCloseCurrentFile(m_zip) == UNZ_OK && whole;
    }

private:
    MemoryFile m_file;
    unzFile m_zip = nullptr;
};

// The text of the element the reader stands on: its <t> pieces joined, phonetic guides (<rPh>) left out.
QString textPieces(QXmlStreamReader& xml)
{
    QString text;
    // The element name is kept so the loop stops at its own end tag. For example,
    // <si><t>A</t><rPh><t>x</t></rPh></si> gives "A".
    const QString element = xml.name().toString();
    int phoneticDepth = 0;
    // A parse error ends the loop and returns whatever text was gathered so far.
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == element && phoneticDepth == 0)
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            ++phoneticDepth;
        else if (xml.isEndElement() && xml.name() == QLatin1String("rPh"))
            --phoneticDepth;
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && phoneticDepth == 0)
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return text;
}

QStringList sharedStrings(QXmlStreamReader& xml)
{
    QStringList strings;
    // Each <si> becomes one entry, so an entry's position is the index that type-"s" cells store.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(textPieces(xml));
    }
    return strings;
}

// The 0-based column of a cell reference such as "AB12"; -1 when it has no letters.
int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (QChar ch : reference) {
        if (!ch.isLetter())
            break;
        // Letters count in base 26 with no zero digit: A=1, Z=26, AB=28, so "AB12" gives column
        // 27.
        column = column * 26 + (ch.toUpper().unicode() - 'A' + 1);
        // The early cap keeps a long run of letters from overflowing; the capped value is
        // MostColumns itself, which worksheetRows drops.
        if (column > MostColumns)
            return MostColumns;
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

// The value of the <c> element the reader stands on, as a text.
QString cellValue(QXmlStreamReader& xml, const QStringList& shared)
{
    // The type is read before the reader moves into the cell's children.
    const QString type = xml.attributes().value(QLatin1String("t")).toString();
    QString stored;
    QString inlineText;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v"))
            stored = xml.readElementText();
        else if (xml.name() == QLatin1String("is"))
            inlineText = textPieces(xml);
        else
            xml.skipCurrentElement(); // a formula's text: only its cached value counts
    }
    if (type == QLatin1String("s")) {
        bool isIndex = false;
        const int index = stored.toInt(&isIndex);
        // A shared-string index that is not a number or lies out of range gives an empty cell.
        return isIndex && index >= 0 && index < shared.size() ? shared[index] : QString();
    }
    if (type == QLatin1String("inlineStr"))
        return inlineText;
    if (type == QLatin1String("b"))
        return stored == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Numbers, formula strings and any other types are returned as stored.
    return stored;
}

SheetRows worksheetRows(QXmlStreamReader& xml, const QStringList& shared)
{
    SheetRows rows;
    SheetRow row;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            bool numbered = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
            // A row without a number takes the previous row's number plus one; each row starts
            // with no cells.
            row = SheetRow{numbered ? number : row.line + 1, {}};
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const int referenced = columnOfReference(xml.attributes().value(QLatin1String("r")));
            // A cell without a reference goes right after the row's last cell.
            const int column = referenced >= 0 ? referenced : int(row.cells.size());
            // The value is read before the column check, so the reader leaves the cell's element
            // even when the cell is dropped.
            const QString value = cellValue(xml, shared);
            if (column >= MostColumns)
                continue;
            // Gaps are filled with empty cells: cells at A1 and C1 give a row of three.
            while (row.cells.size() <= column)
                row.cells.append(QString());
            row.cells[column] = value;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row") && !row.cells.isEmpty()) {
            rows.append(row);
        }
    }
    return rows;
}

// The part of the workbook's first sheet, as workbook.xml lists its sheets and its relations point to them.
QString firstSheetPart(Workbook& workbook)
{
    QString relation;
    workbook.readPart(QStringLiteral("xl/workbook.xml"), [&relation](QXmlStreamReader& xml) {
        while (relation.isEmpty() && !xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
                continue;
            // name() is the local name, so a prefixed r:id matches "id".
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.name() == QLatin1String("id"))
                    relation = attribute.value().toString();
        }
    });
    QString target;
    workbook.readPart(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& xml) {
        while (target.isEmpty() && !xml.atEnd()) {
            xml.readNext();
            // The first element of any kind whose Id matches supplies the target.
            if (xml.isStartElement() && xml.attributes().value(QLatin1String("Id")) == relation)
                target = xml.attributes().value(QLatin1String("Target")).toString();
        }
    });
    // When either part is missing or names no sheet, the usual path of the first sheet is tried.
    if (target.isEmpty())
        return QStringLiteral("xl/worksheets/sheet1.xml");
    // A target starting with '/' counts from the package root; any other is relative to xl/.
    return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
}

} // namespace

XlsxRows firstWorksheetRows(const QByteArray& bytes)
{
    Workbook workbook(bytes);
    if (!workbook.isOpen())
        return {std::nullopt, QStringLiteral("文件已损坏，无法作为 .xlsx 工作簿打开。")};
    if (!workbook.has(QStringLiteral("xl/workbook.xml")))
        return {std::nullopt, QStringLiteral("这是一个压缩包，不是 .xlsx 工作簿，也不是 CSV 文本。")};
    QStringList shared;
    // A workbook without shared strings is read with an empty list.
    if (workbook.has(QStringLiteral("xl/sharedStrings.xml")) &&
        !workbook.readPart(QStringLiteral("xl/sharedStrings.xml"),
                           [&shared](QXmlStreamReader& xml) { shared = sharedStrings(xml); }))
        return {std::nullopt, QStringLiteral("工作簿的文字部分已损坏，无法读取。")};
    SheetRows rows;
    // Failures while reading workbook.xml or its relations only lead to the fallback path; this
    // readPart decides the result.
    if (!workbook.readPart(firstSheetPart(workbook), [&](QXmlStreamReader& xml) { rows = worksheetRows(xml, shared); }))
        return {std::nullopt, QStringLiteral("工作簿的第一张工作表已损坏，无法读取。")};
    return {rows, {}};
}

bool isZipContainer(const QByteArray& bytes)
{
    // A zip local file header begins with these four bytes.
    return bytes.startsWith("PK\x03\x04");
}
