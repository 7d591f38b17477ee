/*
 * Turns a parsed page's entries into fund rows, telling or asking the user through the prompt and
 * checking keepGoing after each box. Entries are walked in page order: each heading entry sets the
 * category for the fund entries that follow it, starting from the layout's fixed category.
 */
#include "RankingReader.h"

#include "HeadingClassifier.h"
#include "Prompt.h"

RankingReader::RankingReader(Prompt& prompt, HeadingClassifier& classifier, std::function<bool()> keepGoing)
    : m_prompt(prompt), m_classifier(classifier), m_keepGoing(std::move(keepGoing))
{}

RankingReader::Result RankingReader::read(const RankingLayout& layout, const PageRows& page,
                                          QList<FundSummaryRow>& rows)
{
    if (!page.refusal.isEmpty()) {
        m_prompt.notice(page.refusal);
        return keepGoing() ? Result::Skipped : Result::Stopped;
    }
    if (!page.headerErrors.isEmpty()) {
        const bool goOn = m_prompt.question(QStringLiteral("下列标题错误,继续吗? ") + page.headerErrors);
        if (!keepGoing())
            return Result::Stopped;
        if (!goOn)
            return Result::Skipped;
    }

    QList<FundSummaryRow> read;
    read.reserve(page.entries.size());
    // Funds before the first heading get the fixed category. For heading H followed by funds A and
    // B, both A and B get H's category.
    int category = layout.fixedCategory;
    for (const PageRows::Entry& entry : page.entries) {
        if (entry.heading.isEmpty()) {
            read.append(entry.fund);
            read.last().leibie = category;
            continue;
        }
        const std::optional<int> classified = m_classifier.classify(entry.heading);
        if (!keepGoing())
            return Result::Stopped;
        if (!classified) {
            m_error = m_classifier.errorString();
            return Result::Failed;
        }
        category = *classified;
    }
    if (page.incomplete > 0) {
        m_prompt.notice(QStringLiteral("有 %1 行基金数据的格子不全，没有导入。").arg(page.incomplete));
        if (!keepGoing())
            return Result::Stopped;
    }
    // rows is written only on Read and stays untouched on every other result.
    rows = std::move(read);
    return Result::Read;
}
