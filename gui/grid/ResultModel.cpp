/*
 * Holds a query result as rows of shown text, each cell also carrying a number and where that
 * number came from, so that display, export and sorting each read what they need. fill builds
 * every row and resets the display order to the fill order; sortRows permutes only m_order, and
 * every access by grid or model row goes through rowAt, so texts, colours and stored values move
 * with their row. Grid row 0 maps to the header list and grid row r to model row r - 1. setText
 * and clearTexts turn cells back into plain text, which changes what storedValue returns and what
 * sorting compares.
 */
#include "ResultModel.h"

#include "TableText.h"
#include "ValueText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// NaN marks a cell with no number; sortRows tests for it with std::isnan, because NaN compares
// false with every value, itself included.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// The sort key of a cell: its number when the text reads as one.
double numberOf(const QString& text)
{
    // Text that does not read as a number gets NaN, which the sort places apart from every number.
    return isNumberText(text) ? leadingNumber(text) : NotANumber;
}

} // namespace

void ResultModel::fill(const QueryResult& result, int firstColumn)
{
    // The reset brackets the whole rebuild, so attached views drop every index and re-read rows,
    // columns and headers once, at endResetModel.
    beginResetModel();
    const int fields = result.columnCount();
    // For example firstColumn 1 and 5 result fields give 6 grid columns; with firstColumn 3,
    // columns 1 and 2 stay with empty headers and empty cells.
    const int columns = firstColumn + fields;
    m_headers = QStringList(columns, QString());
    // Column 0 always gets this header here; a caller that wants another one sets it afterwards
    // with setText(0, 0, ...).
    m_headers[0] = QStringLiteral("序号");
    for (int i = 0; i < fields; ++i)
        m_headers[firstColumn + i] = result.columns.at(i);

    // Decimals, tooltips and right alignment are looked up by result column name, so they follow
    // the name to whatever grid column it lands in at this fill; columns before firstColumn keep 2
    // decimals and no tooltip.
    m_shownDecimals = QList<int>(columns, 2);
    QList<int> decimals(fields, 2);
    quint64 integersRight = 0;
    m_shownToolTips = QList<bool>(columns, false);
    for (int i = 0; i < fields; ++i) {
        m_shownToolTips[firstColumn + i] = m_toolTipColumns.contains(result.columns.at(i));
        decimals[i] = m_columnDecimals.value(result.columns.at(i), 2);
        m_shownDecimals[firstColumn + i] = decimals[i];
        // One bit per grid column in a quint64, so only columns 0 to 63 can be marked; the guard
        // keeps the shift below 64.
        if (firstColumn + i < 64 && m_rightAlignedColumns.contains(result.columns.at(i)))
            integersRight |= quint64(1) << (firstColumn + i);
    }

    m_rows.clear();
    m_rows.reserve(result.rowCount());
    for (int r = 0; r < result.rowCount(); ++r) {
        const QVariantList& values = result.rows.at(r);
        Row row;
        // All three per-cell lists are sized to the full column count, so later reads by column
        // index stay in range.
        row.texts = QStringList(columns, QString());
        row.numbers = QList<double>(columns, NotANumber);
        row.sources = QList<NumberSource>(columns, NumberSource::Text);
        // The serial is the 1-based fill position, stored as an Integer so it sorts numerically;
        // it travels with its row through sorts, so after a sort it shows the fill order.
        row.texts[0] = QString::number(r + 1);
        row.numbers[0] = r + 1;
        row.sources[0] = NumberSource::Integer;
        for (int i = 0; i < fields; ++i) {
            const QVariant& value = values.at(i);
            const int column = firstColumn + i;
            // A column at 64 or beyond gets a zero bit and therefore never aligns right.
            const quint64 bit = column < 64 ? quint64(1) << column : 0;
            row.texts[column] = shownCellText(value, decimals[i]);
            // Only the QVariant type decides: a Double keeps its unrounded value and always aligns
            // right, a LongLong aligns right only when its column name was set with
            // setColumnAlignedRight, any other non-null value is parsed from its shown text, and a
            // null stays NaN with source Text.
            if (value.typeId() == QMetaType::Double) {
                row.numbers[column] = value.toDouble();
                row.sources[column] = NumberSource::Real;
                row.rightAligned |= bit;
            } else if (value.typeId() == QMetaType::LongLong) {
                row.numbers[column] = value.toDouble();
                row.sources[column] = NumberSource::Integer;
                row.rightAligned |= bit & integersRight;
            } else if (!value.isNull()) {
                row.numbers[column] = numberOf(row.texts[column]);
            }
        }
        m_rows.append(std::move(row));
    }
    // Identity order, such as {0, 1, 2} for three rows; the pinned count is reset so a pin from
    // the previous fill does not apply to the new rows.
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_pinnedRows = 0;
    endResetModel();
}

void ResultModel::clearTexts()
{
    // Numbers become NaN and sources Text, so afterwards storedValue gives the empty text and a
    // sort finds no numbers; foreground and background colours are kept.
    for (Row& row : m_rows) {
        for (QString& text : row.texts)
            text.clear();
        row.numbers.fill(NotANumber);
        row.sources.fill(NumberSource::Text);
    }
    for (QString& header : m_headers)
        header.clear();
    // The ranges are only emitted when there is something in them, since an empty list would give
    // a last index of -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_headers.size()) - 1));
    if (!m_headers.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
}

QString ResultModel::text(int gridRow, int column) const
{
    // An out-of-range column or row gives an empty string instead of failing.
    if (column < 0 || column >= m_headers.size())
        return {};
    if (gridRow == 0)
        return m_headers.at(column);
    if (gridRow < 1 || gridRow > m_rows.size())
        return {};
    // rowAt goes through m_order, so gridRow names a shown position, not a fill position.
    return rowAt(gridRow - 1).texts.at(column);
}

QVariant ResultModel::storedValue(int gridRow, int column) const
{
    if (gridRow < 1 || gridRow > m_rows.size() || column < 0 || column >= m_headers.size())
        return {};
    const Row& row = rowAt(gridRow - 1);
    // Integer numbers were kept as doubles, so they are converted back to qlonglong here; a Text
    // source falls through to the cell's text.
    switch (row.sources.at(column)) {
    case NumberSource::Real:
        return row.numbers.at(column);
    case NumberSource::Integer:
        return qlonglong(row.numbers.at(column));
    case NumberSource::Text:
        break;
    }
    return row.texts.at(column);
}

int ResultModel::widestRow(int column) const
{
    if (column < 0 || column >= m_headers.size())
        return -1;
    // Width counts two units for a character above 0xff and one otherwise; the result is a shown
    // (model) row, and on a tie the earlier row wins because only a strictly larger room replaces
    // it.
    int widest = -1;
    qsizetype widestRoom = -1;
    for (int modelRow = 0; modelRow < int(m_order.size()); ++modelRow) {
        const QString& text = rowAt(modelRow).texts.at(column);
        // A text of n characters takes at most 2n units, so it cannot beat the widest so far when
        // 2n is not above it: with a best of 10, a 5-character text is skipped without counting.
        if (text.size() * 2 <= widestRoom)
            continue;
        qsizetype room = 0;
        for (const QChar c : text)
            room += c.unicode() > 0xff ? 2 : 1;
        if (room > widestRoom) {
            widestRoom = room;
            widest = modelRow;
        }
    }
    return widest;
}

void ResultModel::setText(int gridRow, int column, const QString& text)
{
    if (column < 0 || column >= m_headers.size())
        return;
    // Row 0 changes the header; a data cell becomes a Text cell whose number is parsed from the
    // new text, so a later sort uses that number and storedValue returns the text; other rows are
    // ignored.
    if (gridRow == 0) {
        m_headers[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else if (gridRow >= 1 && gridRow <= m_rows.size()) {
        Row& row = rowAt(gridRow - 1);
        row.texts[column] = text;
        row.numbers[column] = numberOf(text);
        row.sources[column] = NumberSource::Text;
        const QModelIndex cell = index(gridRow - 1, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

void ResultModel::setCellForeground(int gridRow, int column, const QColor& color)
{
    if (gridRow < 1 || gridRow > m_rows.size() || column < 0 || column >= m_headers.size())
        return;
    Row& row = rowAt(gridRow - 1);
    // The colour list is allocated on first use, one invalid QColor per column, and data returns
    // only valid entries.
    if (row.foregrounds.isEmpty())
        row.foregrounds = QList<QColor>(m_headers.size());
    row.foregrounds[column] = color;
    const QModelIndex cell = index(gridRow - 1, column);
    emit dataChanged(cell, cell, {Qt::ForegroundRole});
}

void ResultModel::setRowBackground(int gridRow, const QColor& color)
{
    if (gridRow < 1 || gridRow > m_rows.size())
        return;
    // The background belongs to the whole row, so the change notice covers every column of it.
    rowAt(gridRow - 1).background = color;
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, int(m_headers.size()) - 1), {Qt::BackgroundRole});
}

void ResultModel::sortRows(int column, Qt::SortOrder order)
{
    // The last m_pinnedRows entries of m_order are left out: with 10 rows and 1 pinned, positions
    // 0 to 8 are sorted and position 9 stays.
    const auto sortedEnd = m_order.end() - m_pinnedRows;
    // With fewer than two sortable rows nothing is emitted and the order is unchanged.
    if (column < 0 || column >= m_headers.size() || sortedEnd - m_order.begin() < 2)
        return;
    // The column's keys side by side, indexed like m_rows, so the comparisons stay in cache.
    std::vector<double> keys;
    // The keys are indexed by the same row indices m_order holds, not by shown position.
    keys.reserve(m_rows.size());
    // A REAL value sorts by the value as shown.
    const double scale = std::pow(10.0, shownDecimals(column));
    for (const Row& row : m_rows) {
        const double number = row.numbers[column];
        keys.push_back(row.sources[column] == NumberSource::Real ? std::round(number * scale) / scale : number);
    }
    // Numbers come before non-numbers, numbers compare by value, and non-numbers compare by
    // QString's operator<; the descending sort reverses the whole comparison, so there the
    // non-numbers come first.
    const auto less = [this, column, &keys](int a, int b) {
        const double x = keys[a];
        const double y = keys[b];
        const bool xIsNumber = !std::isnan(x);
        const bool yIsNumber = !std::isnan(y);
        if (xIsNumber != yIsNumber)
            return xIsNumber;
        if (xIsNumber)
            return x < y;
        return m_rows[a].texts[column] < m_rows[b].texts[column];
    };

    // Views are told that rows move but their count does not; persistent indexes have to be
    // remapped between this signal and layoutChanged.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The old order is copied only when some persistent index, such as a selection or current
    // cell, has to be moved.
    std::vector<int> previousOrder;
    if (!before.isEmpty())
        previousOrder = m_order;
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), sortedEnd, less);
    else
        std::stable_sort(m_order.begin(), sortedEnd, [&less](int a, int b) { return less(b, a); });
    if (!before.isEmpty()) {
        // Selections and current cells follow their rows.
        std::vector<int> newPosition(m_order.size());
        // newPosition inverts the new order: if row 2 was shown first before the sort and the
        // order is now {0, 1, 2}, newPosition[2] is 2, so an index on shown row 0 moves to shown
        // row 2.
        for (size_t i = 0; i < m_order.size(); ++i)
            newPosition[m_order[i]] = int(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(this->index(newPosition[previousOrder[index.row()]], index.column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultModel::setPinnedRowCount(int count)
{
    // A negative count pins nothing and a count above the row count pins every row, which leaves
    // sortRows nothing to sort; fill resets it, so it is set after each fill.
    m_pinnedRows = std::clamp(count, 0, int(m_rows.size()));
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    // Indexes outside the rows or columns get a null QVariant for every role.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_headers.size())
        return {};
    const Row& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.texts.at(index.column());
    case Qt::TextAlignmentRole:
        // Cells whose bit was set at fill align right and bottom; all others, headers aside, align
        // left and centred vertically.
        if (index.column() < 64 && (row.rightAligned & (quint64(1) << index.column())))
            return int(Qt::AlignRight | Qt::AlignBottom);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (!row.foregrounds.isEmpty() && row.foregrounds.at(index.column()).isValid())
            return row.foregrounds.at(index.column());
        return {};
    case Qt::BackgroundRole:
        return row.background.isValid() ? QVariant(row.background) : QVariant();
    case Qt::ToolTipRole:
        // A tooltip appears only for a column marked at the last fill and a non-empty cell;
        // value() gives false for a column the list does not reach.
        if (m_shownToolTips.value(index.column()) && !row.texts.at(index.column()).isEmpty())
            return row.texts.at(index.column());
        return {};
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header gets nothing from the model, so only the horizontal header shows texts,
    // centred.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
