#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

// Ranking pages for tests and benchmarks: the golden fixtures in tests/data/ranking and synthetic
// pages of any size, laid out like the real ones and encoded in GBK.
namespace RankingPages {

inline QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/ranking/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString row(const QStringList& cells)
{
    QString html = QStringLiteral("<tr>");
    for (const QString& cell : cells)
        html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
    return html + QStringLiteral("</tr>\n");
}

inline QString page(const QString& title, const QStringList& headers, const QString& rows)
{
    QString html = QStringLiteral("<html><head><title>") + title + QStringLiteral("</title></head><body><table>\n") +
                   row(headers) + row({QStringLiteral("回报率"), QStringLiteral("排名")}) + rows +
                   QStringLiteral("</table></body></html>\n");
    return html;
}

inline QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

inline QStringList openEndHeaders()
{
    return {QStringLiteral("基金代码"), QStringLiteral("基金名称"), QStringLiteral("单位净值"), QStringLiteral("晨星评级"),
            QStringLiteral("晨星评级"), QStringLiteral("最近一周"), QStringLiteral("最近一月"), QStringLiteral("最近三月"),
            QStringLiteral("最近六月"), QStringLiteral("最近一年"), QStringLiteral("最近两年"), QStringLiteral("今年以来"),
            QStringLiteral("设立以来"), QStringLiteral("风险评价"), QStringLiteral("夏普比率")};
}

inline QStringList closedEndHeaders()
{
    QStringList headers = openEndHeaders();
    headers.remove(3, 2);
    return headers;
}

// A fund row with every figure derived from its number, so that each fund's values differ.
inline QStringList fundCells(int number, int cellCount)
{
    QStringList cells{QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')), QStringLiteral("基金%1").arg(number),
                      QStringLiteral("1.%1").arg(number % 10000, 4, 10, QLatin1Char('0'))};
    while (cells.size() < cellCount) {
        const int position = int(cells.size());
        cells.append(position % 2 ? QStringLiteral("%1.%2%").arg(number % 97).arg(position) : QStringLiteral("★★★"));
    }
    return cells;
}

// An open-end page of the given funds spread over sections whose headings the shipped fragments
// classify ("股票型…", "混合型…", "债券型…", "货币型…" in turn).
inline QByteArray openEndPage(int funds, int sections = 1, int firstNumber = 1)
{
    static const QStringList kinds{QStringLiteral("股票型"), QStringLiteral("混合型"), QStringLiteral("债券型"),
                                   QStringLiteral("货币型")};
    QString rows;
    const int perSection = std::max(1, (funds + sections - 1) / std::max(1, sections));
    for (int i = 0; i < funds; ++i) {
        if (i % perSection == 0)
            rows += row({kinds.at((i / perSection) % 4) + QStringLiteral("基金第%1组").arg(i / perSection)});
        rows += row(fundCells(firstNumber + i, 26));
    }
    // The ranking table has more than 21 rows even for a handful of funds.
    for (int i = funds; i < 20; ++i)
        rows += row({QStringLiteral("·")});
    rows += row({QStringLiteral("注1：数据仅供参考")});
    return gbk(page(QStringLiteral("开放式基金排行"), openEndHeaders(), rows));
}

inline QByteArray closedEndPage(int funds, int firstNumber = 500001)
{
    QString rows;
    for (int i = 0; i < funds; ++i)
        rows += row(fundCells(firstNumber + i, 24));
    for (int i = funds; i < 20; ++i)
        rows += row({QStringLiteral("·")});
    return gbk(page(QStringLiteral("封闭式基金排行"), closedEndHeaders(), rows));
}

} // namespace RankingPages
