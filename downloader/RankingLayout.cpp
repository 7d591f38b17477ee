#include "RankingLayout.h"

#include <algorithm>

namespace {

using Kind = RankingLayout::Kind;

constexpr Kind T = Kind::Text;
constexpr Kind N = Kind::Number;

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

} // namespace

int RankingLayout::minimumCells() const
{
    int highest = 0;
    for (const Cell& cell : cells)
        highest = std::max(highest, cell.index);
    return highest + 1;
}

// The open-end page has two star-rating columns, and no three-year column: the two-year figure
// stands in for it.
const RankingLayout& RankingLayout::openEnd()
{
    static const RankingLayout layout{
        QStringLiteral("/r/cxo.php"),
        {QStringLiteral("基金名称"), QStringLiteral("单位净值"), QStringLiteral("晨星评级"), QStringLiteral("晨星评级"),
         QStringLiteral("最近一周"), QStringLiteral("最近一月"), QStringLiteral("最近三月"), QStringLiteral("最近六月"),
         QStringLiteral("最近一年"), QStringLiteral("最近两年"), QStringLiteral("今年以来"), QStringLiteral("设立以来"),
         QStringLiteral("风险评价"), QStringLiteral("夏普比率")},
        {{0, T}, {1, T}, {3, T}, {4, T}, {23, T}, {25, T}, {2, N}, {17, N}, {5, N}, {7, N}, {9, N}, {11, N},
         {13, N}, {15, N}, {15, N}, {19, N}, {22, N}, {24, N}},
        QStringLiteral("insert into newguizongb(code, name, ernianxing, sannianxing, xianping, xiapuping,unitvalue, "
                       "jinnianrate,zhourate, yuerate, sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, "
                       "zongrate, fongxian, xiapu,leibie,fengbi) values(") +
            placeholders(20) + QLatin1Char(')'),
        QStringLiteral("delete from newguizongb"),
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
    static const RankingLayout layout{
        QStringLiteral("/r/cxc.php"),
        {QStringLiteral("基金名称"), QStringLiteral("单位净值"), QStringLiteral("最近一周"), QStringLiteral("最近一月"),
         QStringLiteral("最近三月"), QStringLiteral("最近六月"), QStringLiteral("最近一年"), QStringLiteral("最近两年"),
         QStringLiteral("今年以来"), QStringLiteral("设立以来"), QStringLiteral("风险评价"), QStringLiteral("夏普比率")},
        {{0, T}, {1, T}, {21, T}, {23, T}, {2, N}, {15, N}, {3, N}, {5, N}, {7, N}, {9, N}, {11, N}, {13, N},
         {17, N}, {17, N}, {20, N}, {22, N}},
        QStringLiteral("insert into newguizongb(code, name,  xianping, xiapuping,unitvalue, jinnianrate,zhourate, "
                       "yuerate, sanyuerate, liuyuerate, yinianrate, ernianrate, sannianrate, zongrate, fongxian, "
                       "xiapu,leibie,fengbi) values(") +
            placeholders(18) + QLatin1Char(')'),
        // A run that keeps the open-end rows of an earlier run must not list the closed-end funds twice.
        QStringLiteral("delete from newguizongb where fengbi=1"),
        false,
        2,
        1,
    };
    return layout;
}
