#include "WatchListSuggestions.h"

#include "Database.h"

namespace {

constexpr int TwipsPerFund = 150;
constexpr int TwipsAroundFunds = 330;
constexpr int MostFundsShownWhole = 16;
constexpr int LongListTwips = 2900;

} // namespace

std::optional<QStringList> watchListSuggestions(Database& db)
{
    const auto result = db.query(QStringLiteral("select code,name FROM guanzhub order by rowid asc"));
    if (!result)
        return std::nullopt;
    QStringList suggestions;
    for (int row = 0; row < result->rowCount(); ++row)
        suggestions.append(result->value(row, 0).toString() + QLatin1Char(' ') + result->value(row, 1).toString());
    return suggestions;
}

int suggestionListHeightTwips(int funds)
{
    return funds <= MostFundsShownWhole ? TwipsPerFund * funds + TwipsAroundFunds : LongListTwips;
}
