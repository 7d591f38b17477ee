#pragma once

#include "FundSummaryRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Where a ranking page lives and how its table's cells become fund summary rows.
struct RankingLayout {
    // The field of the row a cell fills: a text, a star rating (text that only open-end rows have)
    // or a number read leniently.
    using Field =
        std::variant<QString FundSummaryRow::*, std::optional<QString> FundSummaryRow::*, double FundSummaryRow::*>;
    struct Cell {
        int index;
        Field field;
    };

    // Path of the page on the ranking site.
    QString path;
    // Texts the header cells 1, 2, ... must contain.
    QStringList expectedHeaders;
    QList<Cell> cells;
    // Open-end tables are divided into sections whose headings give the funds' category; closed-end
    // funds all count as allocation funds.
    bool classifiesHeadings = false;
    int fixedCategory = 2;
    // 2 open-end, 1 closed-end.
    int fengbi = 2;

    // Cells a fund row needs: one past the highest cell read.
    int minimumCells() const;
    // The row that the cells of a fund row give, category and open/closed marker included.
    FundSummaryRow rowOf(const QStringList& cells, int category) const;

    static const RankingLayout& openEnd();
    static const RankingLayout& closedEnd();
};
