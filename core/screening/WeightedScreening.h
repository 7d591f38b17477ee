#pragma once

#include "Database.h"
#include "FormulaWeights.h"
#include "ScreenedTable.h"
#include "SqlStatement.h"

#include <QString>

// The weighted screening: ranks the funds of a category by the weighted score of a named formula and
// lists the funds of the category that have no figure for the longest period the formula weighs.
class WeightedScreening
{
public:
    enum class Status { Done, FormulaNotFound, Failed };

    // The longest weighted period: its name as shown above the short-history grid and the condition
    // that picks the funds without a figure for it.
    struct Period {
        QString text;
        QString clause;
    };

    struct Result {
        QueryResult ranking;
        QueryResult shortHistory;
        QString periodText;
        // Why the formula name could not be remembered; empty when it was. The ranking stands either way.
        QString notRemembered;
    };

    explicit WeightedScreening(Database& db, ScreenedTable table = ScreenedTable::Summary) : m_db(db), m_table(table) {}

    // Reads the formula, runs both queries and then remembers the formula name (even one that does not
    // exist). FormulaNotFound and Failed leave result() without rows; Failed sets errorString(). A name
    // that could not be remembered fails nothing: result().notRemembered says why.
    Status run(const QString& formulaName, qint64 count, const QString& category);
    // Runs both queries with weights already read, remembering nothing: Done or Failed.
    Status rank(const FormulaWeights& weights, qint64 count, const QString& category);
    const Result& result() const { return m_result; }
    QString errorString() const { return m_error; }

    // The category box's first entry and the windows' choice: every fund.
    static inline const QString EveryCategory = QStringLiteral("合并筛选");
    // How many of the ranking the windows show at first.
    static constexpr qint64 InitialCount = 10;

    // The count typed in the count box: its leading number, fractions dropped; 0 when that is not at
    // least 1, so a negative count never means "no limit".
    static qint64 countFromText(const QString& text);
    // The condition of the category named in the category box, from a fixed table; a text that matches
    // no entry selects every fund.
    static QString categoryClause(const QString& category);
    static Period shortHistoryPeriod(const FormulaWeights& weights);

    static SqlStatement rankingStatement(const FormulaWeights& weights, const QString& category, qint64 count,
                                         ScreenedTable table = ScreenedTable::Summary);
    static SqlStatement shortHistoryStatement(const FormulaWeights& weights, const QString& category,
                                              ScreenedTable table = ScreenedTable::Summary);

private:
    Status fail(const QString& error);

    Database& m_db;
    ScreenedTable m_table;
    Result m_result;
    QString m_error;
};
