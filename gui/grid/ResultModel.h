#pragma once

#include "Database.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <vector>

// The cells of a result grid. The header row (row 0 of the grid) is the model's horizontal header;
// data row r of the grid (1-based) is model row r - 1. Column 0 holds the serial number.
class ResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces everything with the rows of the result: the headers are "序号" and the result's column
    // names from firstColumn on; a REAL value shows as "##0.00" aligned right and bottom, any other
    // value as its text, a null as an empty cell.
    void fill(const QueryResult& result, int firstColumn);
    // REAL values of the result column named `column` show with `decimals` decimals at every later fill,
    // such as unit values, which are published with four.
    void setColumnDecimals(const QString& column, int decimals) { m_columnDecimals.insert(column, decimals); }
    // The INTEGER values of the result column named `column` align right like the REAL ones at every later
    // fill, such as a count of days among amounts.
    void setColumnAlignedRight(const QString& column) { m_rightAlignedColumns.insert(column); }
    // The cells of the result column named `column` show their whole text as a tooltip at every later fill,
    // for a column of long notes drawn narrower than its texts.
    void setColumnToolTips(const QString& column) { m_toolTipColumns.insert(column); }
    // The decimals the REAL values of a grid column show with (2 unless set for its result column).
    int shownDecimals(int column) const { return m_shownDecimals.value(column, 2); }
    // Empties the text of every cell; rows and columns stay.
    void clearTexts();

    // Grid coordinates: row 0 is the header row.
    QString text(int gridRow, int column) const;
    // The data cell's value as the fill stored it: a double for a REAL value (not rounded as it is shown),
    // a qlonglong for an INTEGER value or the serial number, a QString for a TEXT value. A cell that was
    // null, or whose text was set since the fill, gives its text; outside the data rows a null QVariant.
    QVariant storedValue(int gridRow, int column) const;
    void setText(int gridRow, int column, const QString& text);
    int gridRowCount() const { return int(m_rows.size()) + 1; }
    // The model row whose cell in the column takes the most room: the longest text, a character beyond
    // Latin-1 (a Chinese character, drawn about twice as wide) counting as two. -1 when there is no row.
    int widestRow(int column) const;
    int columnCount() const { return int(m_headers.size()); }

    void setCellForeground(int gridRow, int column, const QColor& color);
    void setRowBackground(int gridRow, const QColor& color);

    // Sorts the data rows by the column, whole rows moving: cells that read as numbers compare as
    // numbers and come before cells that do not, which compare as text. Pinned rows stay where they are.
    void sortRows(int column, Qt::SortOrder order);
    // Keeps the last `count` rows of the fill (such as a totals row) at the bottom through every sort,
    // until the next fill.
    void setPinnedRowCount(int count);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // What a cell's number is: the stored value of a REAL or INTEGER cell, or what its text reads as.
    enum class NumberSource : quint8 { Text, Real, Integer };

    struct Row {
        QStringList texts;
        QList<double> numbers; // each cell's number, NaN when it has none
        QList<NumberSource> sources;
        quint64 rightAligned = 0;  // bit per column (the first 64 columns)
        QList<QColor> foregrounds; // empty, or one entry per column (invalid = default)
        QColor background;
    };

    const Row& rowAt(int modelRow) const { return m_rows[m_order[modelRow]]; }
    Row& rowAt(int modelRow) { return m_rows[m_order[modelRow]]; }

    QStringList m_headers;
    QList<Row> m_rows;
    // Display order: model row i shows m_rows[m_order[i]]. Sorting permutes this, not the rows.
    std::vector<int> m_order;
    int m_pinnedRows = 0;
    QHash<QString, int> m_columnDecimals;
    QSet<QString> m_rightAlignedColumns;
    QSet<QString> m_toolTipColumns;
    QList<bool> m_shownToolTips; // per grid column, from the last fill
    QList<int> m_shownDecimals;  // per grid column, from the last fill
};
