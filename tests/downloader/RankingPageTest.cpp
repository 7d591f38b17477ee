#include "NestingScan.h"
#include "PageDecoder.h"
#include "RankingPage.h"
#include "RankingPages.h"

#include <QTest>

namespace {

QString tableOf(int rows, const QString& firstCell)
{
    QString html = QStringLiteral("<table>");
    for (int r = 0; r < rows; ++r)
        html += QStringLiteral("<tr><td>%1</td><td>x</td></tr>").arg(r == 0 ? firstCell : QString::number(r));
    return html + QStringLiteral("</table>");
}

} // namespace

class RankingPageTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesByDeclaredCharset_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("expected");
        const QString text = QStringLiteral("基金代码");
        const QByteArray gbk = RankingPages::gbk(text);
        const QByteArray utf8 = text.toUtf8();
        QTest::newRow("nothing declared reads GBK") << gbk << QByteArray() << text;
        QTest::newRow("gb2312 reads GBK") << gbk << QByteArray("text/html; charset=GB2312") << text;
        QTest::newRow("header names utf-8") << utf8 << QByteArray("text/html; charset=utf-8") << text;
        QTest::newRow("meta names utf-8")
            << QByteArray("<meta charset=\"UTF-8\">") + utf8 << QByteArray("text/html") << "<meta charset=\"UTF-8\">" + text;
        QTest::newRow("header wins over meta")
            << QByteArray("<meta charset=utf-8>") + gbk << QByteArray("text/html;charset=gbk") << "<meta charset=utf-8>" + text;
        QTest::newRow("unknown charset reads GBK") << gbk << QByteArray("text/html; charset=x-nonsense") << text;
        QTest::newRow("http-equiv meta names utf-8")
            << QByteArray("<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=UTF-8'>") + utf8 << QByteArray()
            << "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=UTF-8'>" + text;
        const QByteArray script = "<script charset=\"utf-8\" src=\"a.js\"></script>";
        QTest::newRow("script charset before the meta does not count")
            << script + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbk << QByteArray()
            << QString::fromLatin1(script) + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" +
                   text;
        QTest::newRow("script charset and no meta read GBK") << script + gbk << QByteArray() << script + text;
        QTest::newRow("charset in a comment does not count")
            << "<!-- <meta charset=utf-8> -->" + gbk << QByteArray() << "<!-- <meta charset=utf-8> -->" + text;
        QTest::newRow("byte-order mark wins over the header")
            << "\xEF\xBB\xBF" + utf8 << QByteArray("text/html; charset=gbk") << text;
        // A character outside GBK, written as GB18030 writes it, in a page that calls itself GBK.
        const QString beyondGbk = text + QString::fromUtf8("\xF0\xA0\x80\x80");
        QTest::newRow("gbk declaration reads GB18030")
            << RankingPages::gbk(text) + QByteArray("\x95\x32\x82\x36") << QByteArray("text/html; charset=GBK")
            << beyondGbk;
    }
    void decodesByDeclaredCharset()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);
        QCOMPARE(decodePage(body, contentType), expected);
    }

    // The scan passes real pages, however many rows leave their cells and fonts unclosed, and
    // refuses every way of nesting deep that the parser would follow, misnested markup included.
    void refusesDeepNesting_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("refused");
        const int deep = MaximumPageNesting + 10;
        QTest::newRow("open-end golden page") << RankingPages::fixture("open_end.html") << false;
        QTest::newRow("20,000 funds") << RankingPages::openEndPage(20000, 60) << false;
        QTest::newRow("unclosed cells, rows and fonts")
            << "<table>" + QByteArray("<tr><td><font color=red><b>1.5<td><a href='x'>y</a>").repeated(20000) << false;
        QTest::newRow("unclosed paragraphs and list items")
            << QByteArray("<p>x").repeated(20000) + "<ul>" + QByteArray("<li>x").repeated(20000) << false;
        QTest::newRow("nesting inside a script or a comment")
            << "<script>" + QByteArray("<div>").repeated(deep) + "</script><!--" + QByteArray("<div>").repeated(deep) +
                   "-->"
            << false;
        QTest::newRow("nested spans") << QByteArray("<span>").repeated(deep) << true;
        QTest::newRow("nested divs, closed") << QByteArray("<div>").repeated(deep) + QByteArray("</div>").repeated(deep)
                                             << true;
        QTest::newRow("nested tables") << QByteArray("<table><tr><td>").repeated(deep) << true;
        QTest::newRow("nested unknown elements") << QByteArray("<x-a>").repeated(deep) << true;
        QTest::newRow("self-closing divs open") << QByteArray("<div/>").repeated(deep) << true;
        QTest::newRow("end tags that close nothing") << QByteArray("<span><div></span>").repeated(deep) << true;
        QTest::newRow("misnested formatting") << QByteArray("<b><div></b>").repeated(deep) << true;
        QTest::newRow("stray end tags") << QByteArray("<span></p></x>").repeated(deep) << true;
    }
    void refusesDeepNesting()
    {
        QFETCH(QByteArray, html);
        QFETCH(bool, refused);
        QCOMPARE(nestsDeeperThan(html, MaximumPageNesting), refused);
    }

    void deepPageIsRefusedUnparsed()
    {
        const RankingPage page =
            readRankingPage(QStringLiteral("<title>x</title>") + QStringLiteral("<span>").repeated(500000));
        QVERIFY(!page.rankingTable);
        QCOMPARE(page.refusal, QStringLiteral("网页的标签嵌套超过 512 层，不像是基金排行网页。"));
        QVERIFY(page.title.isEmpty());
    }

    void pageInTheWrongEncodingDoesNotFindTheTable()
    {
        // A GBK page announced as UTF-8 decodes to replacement characters: no table matches.
        const RankingPage page = readRankingPage(decodePage(RankingPages::openEndPage(30), "text/html; charset=utf-8"));
        QVERIFY(!page.rankingTable);
    }

    void findsTheRankingTable_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("expectedRows");
        QTest::newRow("21 rows are passed over") << tableOf(21, QStringLiteral("基金代码")) << -1;
        QTest::newRow("22 rows are taken") << tableOf(22, QStringLiteral("基金代码")) << 22;
        QTest::newRow("blanks around the mark") << tableOf(22, QStringLiteral("  基金代码 ")) << 22;
        QTest::newRow("mark with a colon") << tableOf(22, QStringLiteral("基金代码：")) << -1;
        QTest::newRow("other mark") << tableOf(30, QStringLiteral("代码")) << -1;
        QTest::newRow("no table") << QStringLiteral("<p>基金代码</p>") << -1;
        QTest::newRow("first qualifying table wins")
            << tableOf(21, QStringLiteral("基金代码")) + tableOf(23, QStringLiteral("基金代码")) +
                   tableOf(25, QStringLiteral("基金代码"))
            << 23;
        // Rows of a table nested in a cell belong to the nested table, not to the outer one.
        QTest::newRow("nested table")
            << QStringLiteral("<table><tr><td>基金代码</td><td>") + tableOf(24, QStringLiteral("基金代码")) +
                   QStringLiteral("</td></tr></table>")
            << 24;
        QTest::newRow("unclosed rows and cells")
            << QStringLiteral("<table><tr><td>基金代码") + QStringLiteral("<tr><td>1<td>2").repeated(21) << 22;
    }
    void findsTheRankingTable()
    {
        QFETCH(QString, html);
        QFETCH(int, expectedRows);
        const RankingPage page = readRankingPage(html);
        QCOMPARE(page.rankingTable ? int(page.rankingTable->size()) : -1, expectedRows);
    }

    void cellTextIsWhatTheCellShows()
    {
        const QString html = QStringLiteral("<title> 基金  排行 </title><table>") +
                             QStringLiteral("<tr><th> 基金代码 </th><td>  <b>华夏</b>\n  成长<script>x()</script> </td>"
                                            "<td>O&#39;Neil&nbsp;</td></tr>") +
                             QStringLiteral("<tr><td>1</td></tr>").repeated(21) + QStringLiteral("</table>");
        const RankingPage page = readRankingPage(html);
        QCOMPARE(page.title, QStringLiteral("基金 排行"));
        QVERIFY(page.rankingTable);
        QCOMPARE(page.rankingTable->first(),
                 QStringList({QStringLiteral("基金代码"), QStringLiteral("华夏 成长"), QStringLiteral("O'Neil\u00a0")}));
    }

    void readsTheGoldenPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("fundRow");
        QTest::addColumn<QStringList>("fund");
        QTest::newRow("open-end") << "open_end.html" << "开放式基金排行" << 29 << 2
                                  << QStringList{"000001", "华夏成长", "1.0234", "★★★", "★★★★", "1.25%", "12", "--"};
        QTest::newRow("closed-end") << "closed_end.html" << "封闭式基金排行" << 24 << 3
                                    << QStringList{"500001", "封闭基金1", "0.9876", "0.1%", "1", "0.2%", "2", "0.3%"};
    }
    void readsTheGoldenPages()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(int, rows);
        QFETCH(int, fundRow);
        QFETCH(QStringList, fund);
        const RankingPage page = readRankingPage(decodePage(RankingPages::fixture(file)));
        QCOMPARE(page.title, title);
        QVERIFY(page.rankingTable);
        QCOMPARE(int(page.rankingTable->size()), rows);
        QCOMPARE(page.rankingTable->at(0).first(), QStringLiteral("基金代码"));
        QCOMPARE(page.rankingTable->at(fundRow).mid(0, fund.size()), fund);
    }
};

QTEST_GUILESS_MAIN(RankingPageTest)
#include "RankingPageTest.moc"
