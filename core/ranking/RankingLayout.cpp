/*
 * Says which cell of a ranking-table row holds each FundSummaryRow field, for the open-end page
 * and for the closed-end page, and turns a row of cell texts into a FundSummaryRow. Each layout is
 * a function-local static, built on the first call and then shared. minimumCells() and rowOf()
 * work from the same cell list, so a row with at least minimumCells() cells can be read by
 * rowOf().
 */
#include "RankingLayout.h"

#include "RankingText.h"

#include <algorithm>

namespace {

using Row = FundSummaryRow;

} // namespace

// The highest cell index plus one: 25 + 1 = 26 for the open-end page and 23 + 1 = 24 for the
// closed-end page; an empty cell list gives 1.
int RankingLayout::minimumCells() const
{
    int highest = 0;
    for (const Cell& cell : cells)
        highest = std::max(highest, cell.index);
    return highest + 1;
}

// Requires texts to hold at least minimumCells() entries, because QStringList::at does not check
// its index.
FundSummaryRow RankingLayout::rowOf(const QStringList& texts, int category) const
{
    FundSummaryRow row;
    for (const Cell& cell : cells) {
        const QString& text = texts.at(cell.index);
        // A double member gets the cell read by lenientNumber; any other member gets the cell's
        // text as it stands.
        std::visit(
            [&row, &text](auto field) {
                if constexpr (std::is_same_v<decltype(field), double Row::*>)
                    row.*field = lenientNumber(text);
                else
                    row.*field = text;
            },
            cell.field);
    }
    // The category and the layout's fengbi value are set after the cells, so no cell can override
    // them.
    row.leibie = category;
    row.fengbi = fengbi;
    return row;
}

// The open-end page has two star-rating columns, and no three-year column: the two-year figure
// stands in for it.
const RankingLayout& RankingLayout::openEnd()
{
    // The figures stand in every second cell (5, 7, 9 … 19); cell 15 feeds both the two-year field
    // and the three-year field.
    static const RankingLayout layout{
        QStringLiteral("/r/cxo.php"),
        {QStringLiteral("基金名称"), QStringLiteral("单位净值"), QStringLiteral("晨星评级"), QStringLiteral("晨星评级"),
         QStringLiteral("最近一周"), QStringLiteral("最近一月"), QStringLiteral("最近三月"), QStringLiteral("最近六月"),
         QStringLiteral("最近一年"), QStringLiteral("最近两年"), QStringLiteral("今年以来"), QStringLiteral("设立以来"),
         QStringLiteral("风险评价"), QStringLiteral("夏普比率")},
        {{0, &Row::code},
         {1, &Row::name},
         {3, &Row::ernianxing},
         {4, &Row::sannianxing},
         {23, &Row::xianping},
         {25, &Row::xiapuping},
         {2, &Row::unitvalue},
         {17, &Row::jinnianrate},
         {5, &Row::zhourate},
         {7, &Row::yuerate},
         {9, &Row::sanyuerate},
         {11, &Row::liuyuerate},
         {13, &Row::yinianrate},
         {15, &Row::ernianrate},
         {15, &Row::sannianrate},
         {19, &Row::zongrate},
         {22, &Row::fongxian},
         {24, &Row::xiapu}},
        true,
        1,
        2,
    };
    return layout;
}

// The closed-end page has no star ratings, so its columns stand two cells further left, and its
// since-inception figure stands in for the three-year figure.
const RankingLayout& RankingLayout::closedEnd()
{
    // Cell 17 feeds both the three-year field and the since-inception field.
    static const RankingLayout layout{
        QStringLiteral("/r/cxc.php"),
        {QStringLiteral("基金名称"), QStringLiteral("单位净值"), QStringLiteral("最近一周"), QStringLiteral("最近一月"),
         QStringLiteral("最近三月"), QStringLiteral("最近六月"), QStringLiteral("最近一年"), QStringLiteral("最近两年"),
         QStringLiteral("今年以来"), QStringLiteral("设立以来"), QStringLiteral("风险评价"),
         QStringLiteral("夏普比率")},
        {{0, &Row::code},
         {1, &Row::name},
         {21, &Row::xianping},
         {23, &Row::xiapuping},
         {2, &Row::unitvalue},
         {15, &Row::jinnianrate},
         {3, &Row::zhourate},
         {5, &Row::yuerate},
         {7, &Row::sanyuerate},
         {9, &Row::liuyuerate},
         {11, &Row::yinianrate},
         {13, &Row::ernianrate},
         {17, &Row::sannianrate},
         {17, &Row::zongrate},
         {20, &Row::fongxian},
         {22, &Row::xiapu}},
        false,
        2,
        1,
    };
    return layout;
}
