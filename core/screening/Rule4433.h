#pragma once

#include "Database.h"
#include "ScreenedTable.h"
#include "SqlStatement.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// The 4433 screen: within a category, keeps the funds that lie in the top 1/D of the category for every
// ticked period at the same time, best one-year rate first.
class Rule4433
{
public:
    // In the order the periods are applied and their filters written.
    enum class Period { ThreeYears, TwoYears, OneYear, SixMonths, ThreeMonths, OneMonth, OneWeek };
    // In the order the categories are screened.
    enum class Category { OpenEnd, Stock, Allocation, Bond, MoneyMarket, ClosedEnd };
    static constexpr int PeriodCount = 7;
    static constexpr int CategoryCount = 6;

    struct PeriodChoice {
        bool ticked = false;
        QString denominator; // as typed
    };
    struct Choices {
        std::array<PeriodChoice, PeriodCount> periods;
        std::array<bool, CategoryCount> categories{};

        // Two years and one year at 1/4, six, three and one month at 1/3; stock and allocation funds.
        static Choices initial();
    };

    enum class Outcome {
        BadDenominator, // a ticked period's denominator is not a positive whole number after rounding
        TooFewFunds,    // the category has fewer funds than a denominator
        NoFund,         // no fund passed every ticked period
        Found,
    };
    struct Pass {
        Category category = Category::OpenEnd;
        Outcome outcome = Outcome::NoFund;
        QueryResult funds; // for Found
    };
    struct Result {
        Outcome outcome = Outcome::TooFewFunds;
        QueryResult funds; // for Found
    };

    explicit Rule4433(Database& db, ScreenedTable table = ScreenedTable::Summary) : m_db(db), m_table(table) {}

    // Ranks every ticked category within itself, in category order, and gathers what they found:
    // - Found: the funds of every pass that found some, best one-year rate first (equal rates keep category
    //   order), each row ending with the column "类别" that names its category;
    // - BadDenominator: a pass refused a denominator, and the screening ended there;
    // - NoFund: some pass got as far as its result and none found a fund;
    // - TooFewFunds: no pass got as far as its result (every ticked category is smaller than a
    //   denominator, or none is ticked).
    // nullopt and errorString() when a query failed.
    std::optional<Result> run(const Choices& choices);
    std::optional<Pass> runPass(Category category, const std::array<PeriodChoice, PeriodCount>& periods);
    QString errorString() const { return m_error; }

    // The caption of the category's tick box, also the text of the result's column "类别".
    static QString categoryName(Category category);
    // The period as the window's tick boxes name it ("两年").
    static QString periodName(Period period);
    static inline const QString CategoryColumn = QStringLiteral("类别");

    // How many funds of a category of `candidates` funds form its top 1/D: candidates div D, with D the
    // leading number of the text rounded half to even. nullopt when D does not round to at least 1.
    static std::optional<qint64> portion(qint64 candidates, const QString& denominator);
    static QString categoryClause(Category category);
    // The summary column of the period's rate, such as "yinianrate".
    static QString rateColumn(Period period);
    static SqlStatement candidateCountStatement(Category category, ScreenedTable table = ScreenedTable::Summary);
    static SqlStatement cutOffStatement(Period period, Category category, qint64 portion,
                                        ScreenedTable table = ScreenedTable::Summary);
    // Every fund of the category (rowid, code, the period's rate) in the order the cut-off counts them:
    // best rate first, a fund without a figure (0 or none) after every fund with one, equal rates by rowid.
    // A fund's place in this list is its rank within the category.
    static SqlStatement rankingStatement(Period period, Category category,
                                         ScreenedTable table = ScreenedTable::Summary);
    // The category a fund of the summary is ranked in: its own kind among the open-end funds, every
    // closed-end fund together. nullopt for a fund without a known kind (added by hand, not yet downloaded).
    static std::optional<Category> categoryOf(const QVariant& fengbi, const QVariant& leibie);
    // The funds of the category whose ranked rate (a missing figure counts as -100, as in the ranking) is
    // strictly above the cut-off of every period given one.
    static SqlStatement resultStatement(Category category,
                                        const std::array<std::optional<double>, PeriodCount>& cutOffs,
                                        ScreenedTable table = ScreenedTable::Summary);

private:
    Database& m_db;
    ScreenedTable m_table;
    QString m_error;
};
