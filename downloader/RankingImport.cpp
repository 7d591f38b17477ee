#include "RankingImport.h"

#include "Database.h"
#include "HeadingClassifier.h"
#include "PageDecoder.h"
#include "Prompt.h"
#include "RankingPage.h"
#include "RankingText.h"

#include <QVariantList>

namespace {

const QString ServerMissing = QStringLiteral("找不到服务器,请稍后再试!");
const QString NoRankingTable = QStringLiteral("不能下载基金评级数据，请稍后再试！");

// Rows 0 and 1 are the two header rows.
constexpr int FirstDataRow = 2;
constexpr int ShortestHeading = 2;
constexpr int LongestHeading = 29;

bool isErrorPageTitle(const QString& title)
{
    return title.contains(QStringLiteral("无法找到该页")) || title.contains(QStringLiteral("找不到服务器"));
}

} // namespace

RankingImport::RankingImport(Database& db, Prompt& prompt, HeadingClassifier& classifier, ImportProgress progress)
    : m_db(db), m_prompt(prompt), m_classifier(classifier), m_progress(std::move(progress))
{}

bool RankingImport::report(const QString& text, int done, int total) const
{
    return !m_progress || m_progress(text, done, total);
}

ImportOutcome RankingImport::fail(const QString& message)
{
    m_prompt.notice(message);
    return {0, true};
}

QString RankingImport::headerErrors(const QStringList& headerRow, const RankingLayout& layout)
{
    QString errors;
    for (int k = 1; k <= layout.expectedHeaders.size(); ++k) {
        const QString& expected = layout.expectedHeaders.at(k - 1);
        if (!headerRow.value(k).contains(expected))
            errors += QLatin1Char(' ') + expected;
    }
    return errors;
}

ImportOutcome RankingImport::run(const RankingLayout& layout, const FetchedPage& fetched)
{
    if (!fetched.error.isEmpty()) {
        m_prompt.notice(ServerMissing + QLatin1Char('\n') + fetched.error);
        return {};
    }
    const RankingPage page = readRankingPage(decodePage(fetched.body, fetched.contentType));
    if (isErrorPageTitle(page.title)) {
        m_prompt.notice(ServerMissing);
        return {};
    }
    if (!page.rankingTable) {
        m_prompt.notice(NoRankingTable);
        return {};
    }
    const TableRows& table = *page.rankingTable;
    if (const QString errors = headerErrors(table.first(), layout); !errors.isEmpty()) {
        if (!m_prompt.question(QStringLiteral("下列标题错误,继续吗? ") + errors))
            return {};
    }

    const int total = int(table.size());
    if (layout.classifiesHeadings && !report(QStringLiteral("已找到数据，正在更新。"), 0, total))
        return {0, true};
    if (!m_db.exec(layout.replaceSql))
        return fail(m_db.errorString());
    std::optional<PreparedStatement> insert = m_db.prepare(layout.insertSql);
    if (!insert)
        return fail(m_db.errorString());

    const int minimumCells = layout.minimumCells();
    int category = layout.fixedCategory;
    int count = 0;
    int incomplete = 0;
    QVariantList values;
    for (int r = FirstDataRow; r < total; ++r) {
        const QStringList& row = table.at(r);
        const QString first = row.value(0);
        if (first.contains(QStringLiteral("注1：")))
            break;
        if (lenientNumber(first) == 0) {
            const bool heading = first.size() >= ShortestHeading && first.size() <= LongestHeading;
            if (heading && layout.classifiesHeadings) {
                const std::optional<int> classified = m_classifier.classify(first);
                if (!classified)
                    return fail(m_classifier.errorString());
                category = *classified;
            }
            continue;
        }
        // A row cut short would fill the fund's figures from the wrong cells or leave them out.
        if (row.size() < minimumCells) {
            ++incomplete;
            continue;
        }
        values.clear();
        for (const RankingLayout::Cell& cell : layout.cells) {
            const QString& text = row.at(cell.index);
            values.append(cell.kind == RankingLayout::Kind::Text ? QVariant(text) : QVariant(lenientNumber(text)));
        }
        values.append(category);
        values.append(layout.fengbi);
        if (!insert->run(values))
            return fail(insert->errorString());
        ++count;
        if (!report(QStringLiteral("正在更新:") + row.at(1), r + 1, total))
            return {count, true};
    }
    if (incomplete > 0)
        m_prompt.notice(QStringLiteral("有 %1 行基金数据的格子不全，没有导入。").arg(incomplete));
    if (!report(QStringLiteral("已更新%1条").arg(count), total, total))
        return {count, true};
    return {count, false};
}
