#pragma once

#include "Backtest.h"
#include "MemoryFigures.h"

#include <array>
#include <optional>
#include <vector>

// The screens run over one date in memory: the picks Rule4433 and WeightedScreening make over that date's
// as-of table, without the table, and the picks measured as Backtest measures them. A setting costs no
// query, so that many settings can be compared.
class MemoryScreen
{
public:
    // What the rules will ask of the date: for the 4433 rule, which categories and periods it ranks.
    struct Needs {
        std::array<bool, Rule4433::CategoryCount> categories{};
        std::array<bool, Rule4433::PeriodCount> periods{};
    };

    // Ranks the date's funds by every period the needs name within every category they name. The date
    // must hold the rates of those periods (and those of every weight a weighted rule will use).
    MemoryScreen(const MemoryDate& date, const Needs& needs);

    // One date of the rule, as Backtest::runDate gives it, without the picks' own figures (their places
    // among the date's funds come in `picks`, in the rule's order of passes). nullopt when the rule refused
    // its settings (a denominator that rounds to no whole number).
    struct Outcome {
        DateOutcome date;
        std::vector<int> picks;
    };
    std::optional<Outcome> run(const BacktestRule& rule) const;

    // What the 4433 rule would need for the rule: its ticked categories and periods.
    static Needs needsOf(const BacktestRule& rule);

private:
    // One period's ranking within a category: the category's funds (places among its members) best first,
    // a fund without the figure after every fund with it; and per member, how many members rank at its
    // value or above it, so that a fund lies strictly above the cut-off of the top k when that count is
    // below k.
    struct Ranking {
        std::vector<int> order;
        std::vector<int> atOrAbove;
    };
    struct Picked {
        std::vector<int> picks;
        bool refused = false;
    };

    Picked run4433(const Rule4433::Choices& choices) const;
    std::vector<int> runWeighted(const BacktestRule& rule) const;
    int candidates(const BacktestRule& rule) const;
    // The members of the category a weighted rule's category box names.
    const std::vector<int>& weightedMembers(const QString& category) const;
    PeriodOutcome measure(const std::vector<int>& picks, const MemoryReturns& returns) const;

    const MemoryDate& m_date;
    // Per Rule4433::Category: its funds, as places among the date's funds, in the as-of table's order.
    std::array<std::vector<int>, Rule4433::CategoryCount> m_members;
    // Per category and period, filled for those the needs name.
    std::array<std::array<Ranking, Rule4433::PeriodCount>, Rule4433::CategoryCount> m_rankings;
};
