#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where a ranking page lives and how its table is read into the fund summary.
struct RankingLayout {
    enum class Kind { Text, Number };
    struct Cell {
        int index;
        Kind kind;
    };

    // Path of the page on the ranking site.
    QString path;
    // Texts the header cells 1, 2, ... must contain.
    QStringList expectedHeaders;
    // Cells read into the insert's values, in the statement's column order; the category and the
    // open/closed marker follow them.
    QList<Cell> cells;
    // The insert of one fund row, every value bound.
    QString insertSql;
    // Removes the rows this import replaces before it inserts its own.
    QString replaceSql;
    // Open-end tables are divided into sections whose headings give the funds' category; closed-end
    // funds all count as allocation funds.
    bool classifiesHeadings = false;
    int fixedCategory = 2;
    // 2 open-end, 1 closed-end.
    int fengbi = 2;

    // Cells a fund row needs: one past the highest cell read.
    int minimumCells() const;

    static const RankingLayout& openEnd();
    static const RankingLayout& closedEnd();
};
