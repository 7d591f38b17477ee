#include "ResultModel.h"

#include "ValueText.h"

#include <algorithm>
#include <numeric>

void ResultModel::fill(const QueryResult& result, int firstColumn)
{
    beginResetModel();
    const int fields = result.columnCount();
    const int columns = firstColumn + fields;
    m_headers = QStringList(columns, QString());
    m_headers[0] = QStringLiteral("序号");
    for (int i = 0; i < fields; ++i)
        m_headers[firstColumn + i] = result.columns.at(i);

    m_rows.clear();
    m_rows.reserve(result.rowCount());
    for (int r = 0; r < result.rowCount(); ++r) {
        const QVariantList& values = result.rows.at(r);
        Row row;
        row.texts = QStringList(columns, QString());
        row.texts[0] = QString::number(r + 1);
        for (int i = 0; i < fields; ++i) {
            const QVariant& value = values.at(i);
            const int column = firstColumn + i;
            if (value.typeId() == QMetaType::Double) {
                row.texts[column] = twoDecimals(value.toDouble());
                if (column < 64)
                    row.rightAligned |= quint64(1) << column;
            } else if (!value.isNull()) {
                row.texts[column] = value.toString();
            }
        }
        m_rows.append(std::move(row));
    }
    endResetModel();
}

void ResultModel::clearTexts()
{
    for (Row& row : m_rows) {
        for (QString& text : row.texts)
            text.clear();
    }
    for (QString& header : m_headers)
        header.clear();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_headers.size()) - 1));
    if (!m_headers.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
}

QString ResultModel::text(int gridRow, int column) const
{
    if (column < 0 || column >= m_headers.size())
        return {};
    if (gridRow == 0)
        return m_headers.at(column);
    if (gridRow < 1 || gridRow > m_rows.size())
        return {};
    return m_rows.at(gridRow - 1).texts.at(column);
}

void ResultModel::setText(int gridRow, int column, const QString& text)
{
    if (column < 0 || column >= m_headers.size())
        return;
    if (gridRow == 0) {
        m_headers[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else if (gridRow >= 1 && gridRow <= m_rows.size()) {
        m_rows[gridRow - 1].texts[column] = text;
        const QModelIndex cell = index(gridRow - 1, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

void ResultModel::setCellForeground(int gridRow, int column, const QColor& color)
{
    if (gridRow < 1 || gridRow > m_rows.size() || column < 0 || column >= m_headers.size())
        return;
    Row& row = m_rows[gridRow - 1];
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
    m_rows[gridRow - 1].background = color;
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, int(m_headers.size()) - 1), {Qt::BackgroundRole});
}

void ResultModel::sortRows(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_headers.size() || m_rows.size() < 2)
        return;
    struct Key {
        bool isNumber;
        double number;
        QString text;
    };
    std::vector<Key> keys;
    keys.reserve(m_rows.size());
    for (const Row& row : m_rows) {
        const QString& text = row.texts.at(column);
        const bool number = isNumberText(text);
        keys.push_back({number, number ? leadingNumber(text) : 0.0, number ? QString() : text});
    }
    std::vector<int> permutation(m_rows.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    const auto less = [&keys](int a, int b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        if (x.isNumber != y.isNumber)
            return x.isNumber;
        if (x.isNumber)
            return x.number < y.number;
        return x.text < y.text;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(permutation.begin(), permutation.end(), less);
    else
        std::stable_sort(permutation.begin(), permutation.end(), [&less](int a, int b) { return less(b, a); });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int source : permutation)
        sorted.append(std::move(m_rows[source]));
    m_rows = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_headers.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.texts.at(index.column());
    case Qt::TextAlignmentRole:
        if (index.column() < 64 && (row.rightAligned & (quint64(1) << index.column())))
            return int(Qt::AlignRight | Qt::AlignBottom);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (!row.foregrounds.isEmpty() && row.foregrounds.at(index.column()).isValid())
            return row.foregrounds.at(index.column());
        return {};
    case Qt::BackgroundRole:
        return row.background.isValid() ? QVariant(row.background) : QVariant();
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
