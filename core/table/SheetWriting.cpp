#include "SheetWriting.h"

#include "TableText.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

lxw_format* numberFormat(lxw_workbook* book, const char* pattern)
{
    lxw_format* format = workbook_add_format(book);
    format_set_num_format(format, pattern);
    return format;
}

struct CellFormats {
    explicit CellFormats(lxw_workbook* book) : m_book(book) {}

    // The format "0.00", "0.0000"… of REAL values that show with that many decimals.
    lxw_format* decimals(int count)
    {
        lxw_format*& format = m_decimals[count];
        if (!format) {
            const QByteArray pattern = count > 0 ? "0." + QByteArray(count, '0') : QByteArray("0");
            format = numberFormat(m_book, pattern.constData());
        }
        return format;
    }

    lxw_format* header = nullptr;
    lxw_format* whole = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;

private:
    lxw_workbook* m_book;
    QHash<int, lxw_format*> m_decimals;
};

// A stored date ("2015-01-09") or date-time ("2015-01-09 17:05:09") text as Excel's date; none for any
// other text and for days before 1900, which Excel cannot hold. Read without a time zone, so no local
// clock change makes a stored time invalid.
std::optional<lxw_datetime> storedDate(const QString& text)
{
    if (text.size() != 10 && (text.size() != 19 || text.at(10) != QLatin1Char(' ')))
        return std::nullopt;
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = text.size() == 10 ? QTime(0, 0) : QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid() || day.year() < 1900 || day.year() > 9999)
        return std::nullopt;
    return lxw_datetime{day.year(), day.month(), day.day(), time.hour(), time.minute(), double(time.second())};
}

lxw_error writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const SheetCell& cell, int decimals,
                    CellFormats& formats)
{
    switch (cell.value.typeId()) {
    case QMetaType::Double: {
        const double number = cell.value.toDouble();
        if (std::isfinite(number))
            return worksheet_write_number(sheet, row, column, number, formats.decimals(decimals));
        break;
    }
    case QMetaType::LongLong:
        return worksheet_write_number(sheet, row, column, cell.value.toDouble(), formats.whole);
    case QMetaType::QString:
        if (const auto date = storedDate(cell.text)) {
            lxw_datetime moment = *date;
            const bool timeOfDay = cell.text.size() > 10;
            return worksheet_write_datetime(sheet, row, column, &moment, timeOfDay ? formats.dateTime : formats.date);
        }
        break;
    default:
        break;
    }
    if (cell.text.isEmpty())
        return LXW_NO_ERROR;
    return worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(), nullptr);
}

// Room a text takes in Excel's width unit (the width of a digit): a character beyond Latin-1 (a Chinese
// character) counts as two.
int roomOf(const QString& text)
{
    int room = 0;
    for (const QChar c : text)
        room += c.unicode() > 0xff ? 2 : 1;
    return room;
}

void fitColumnWidths(lxw_worksheet* sheet, const SheetTable& table)
{
    constexpr int Padding = 2;
    constexpr int Widest = 60;
    for (qsizetype column = 0; column < table.headers.size(); ++column) {
        // The bold header needs a little more than its characters.
        int room = roomOf(table.headers.at(column)) + 1;
        for (const QList<SheetCell>& row : table.rows)
            room = std::max(room, roomOf(row.value(column).text));
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), std::min(room + Padding, Widest), nullptr);
    }
}

QString workbookFailure(lxw_error error)
{
    return QStringLiteral("Excel 文件无法生成：%1").arg(QString::fromUtf8(lxw_strerror(error)));
}

// Writes the workbook file; returns the reason of a failure.
QString writeWorkbook(const SheetTable& table, const QString& bookPath, const QString& scratchFolder)
{
    QByteArray scratch = QFile::encodeName(scratchFolder);
    lxw_workbook_options options{};
    options.tmpdir = scratch.data();
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(bookPath).constData(), &options);
    if (!book)
        return QStringLiteral("Excel 文件无法生成");
    const QByteArray name = sheetName(table.title).toUtf8();
    lxw_error failed = workbook_validate_sheet_name(book, name.constData());
    lxw_worksheet* sheet = failed == LXW_NO_ERROR ? workbook_add_worksheet(book, name.constData()) : nullptr;

    CellFormats formats(book);
    formats.header = workbook_add_format(book);
    format_set_bold(formats.header);
    formats.whole = numberFormat(book, "0");
    formats.date = numberFormat(book, "yyyy-mm-dd");
    formats.dateTime = numberFormat(book, "yyyy-mm-dd hh:mm:ss");

    const auto keep = [&failed](lxw_error error) {
        if (failed == LXW_NO_ERROR)
            failed = error;
    };
    if (sheet) {
        const auto columns = lxw_col_t(table.headers.size());
        for (lxw_col_t column = 0; column < columns; ++column)
            keep(worksheet_write_string(sheet, 0, column, table.headers.at(column).toUtf8().constData(),
                                        formats.header));
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            const QList<SheetCell>& row = table.rows.at(r);
            for (lxw_col_t column = 0; column < columns && column < row.size(); ++column)
                keep(writeCell(sheet, lxw_row_t(r + 1), column, row.at(column), table.decimals.value(column, 2),
                               formats));
        }
        if (columns > 0) {
            worksheet_freeze_panes(sheet, 1, 0);
            keep(worksheet_autofilter(sheet, 0, 0, lxw_row_t(table.rows.size()), columns - 1));
        }
        fitColumnWidths(sheet, table);
    }
    // Closing writes the file and frees the workbook, whatever happened before.
    keep(workbook_close(book));
    return failed == LXW_NO_ERROR ? QString() : workbookFailure(failed);
}

} // namespace

QString sheetName(const QString& title)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
    // Excel refuses a name that begins or ends with an apostrophe.
    static const QRegularExpression apostrophesAtEnds(QStringLiteral("^['\\s]+|['\\s]+$"));
    constexpr qsizetype Longest = 31;
    QString name = title;
    name.replace(forbidden, QStringLiteral("_"));
    name.remove(apostrophesAtEnds);
    if (name.size() > Longest) {
        // A character outside the basic plane is two UTF-16 units; it is dropped whole.
        name.truncate(name.at(Longest - 1).isHighSurrogate() ? Longest - 1 : Longest);
        name.remove(apostrophesAtEnds);
    }
    return name.isEmpty() ? QStringLiteral("导出") : name;
}

QString writeXlsx(const SheetTable& table, const QString& path)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return scratch.errorString();
    const QString bookPath = scratch.filePath(QStringLiteral("book.xlsx"));
    if (const QString failure = writeWorkbook(table, bookPath, scratch.path()); !failure.isEmpty())
        return failure;
    QFile book(bookPath);
    if (!book.open(QIODevice::ReadOnly))
        return book.errorString();
    return writeWholeFile(path, book.readAll());
}
