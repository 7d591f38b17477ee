/*
 * Turns a ranking page's text into its title and, when there is one, the cell texts of its ranking
 * table. A pre-scan of the raw bytes refuses pages nested too deeply before Gumbo parses anything.
 * The parse output is owned by a unique_ptr whose deleter destroys it with the same options used
 * to parse it. Tables are visited in document order, and the first one whose own rows are numerous
 * enough and whose first cell shows the mark becomes rows of shown cell texts. Every tree walk
 * uses an explicit stack instead of recursion.
 */
#include "RankingPage.h"

#include "NestingScan.h"
#include "RankingText.h"

#include <QByteArray>

#include <gumbo.h>

#include <memory>
#include <vector>

namespace {

// Compared with the count of a table's own rows, header rows included, so a table of exactly 21
// rows is passed over.
constexpr int MinimumRankingRows = 22;
// Matched exactly against the folded, trimmed text of the first cell of the table's first row, so
// any other text in that cell keeps the table from counting.
const QString RankingTableMark = QStringLiteral("基金代码");

// Gumbo's default options, except that parse errors are not recorded: nothing reads them, and a
// malformed page would otherwise cost an allocation per error.
GumboOptions parseOptions()
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    return options;
}

// Built once, because the same options must be passed both to the parse and to
// gumbo_destroy_output for each output.
const GumboOptions ParseOptions = parseOptions();

struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&ParseOptions, output); }
};

bool isElement(const GumboNode* node, GumboTag tag)
{
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

// Elements and templates keep their children in v.element, and every other node is read as a
// document. Callers must check hasChildren first, because text nodes have no child vector.
const GumboVector& childrenOf(const GumboNode* node)
{
    return node->type == GUMBO_NODE_TEMPLATE || node->type == GUMBO_NODE_ELEMENT ? node->v.element.children
                                                                                 : node->v.document.children;
}

bool hasChildren(const GumboNode* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE || node->type == GUMBO_NODE_DOCUMENT;
}

// Every element with the tag, in document order. The walk keeps its own stack: a page may nest
// elements far deeper than the call stack allows.
std::vector<const GumboNode*> elementsByTag(const GumboNode* root, GumboTag tag)
{
    std::vector<const GumboNode*> found;
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        // The root itself is tested too, so a root with the tag is the first result.
        if (isElement(node, tag))
            found.push_back(node);
        if (!hasChildren(node))
            continue;
        const GumboVector& children = childrenOf(node);
        // Children are pushed last to first so that the first child is popped next, which keeps
        // the results in document order. For a body holding tables A then B, A is pushed last and
        // found first, before any table nested inside A.
        for (unsigned i = children.length; i > 0; --i)
            pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
    return found;
}

// The rows that belong to the table itself: those directly inside it or inside its head, bodies and
// foot, not those of tables nested in its cells.
std::vector<const GumboNode*> rowsOf(const GumboNode* table)
{
    std::vector<const GumboNode*> rows;
    // Reads v.element directly, so only an element may be passed. The walk goes one level into
    // thead, tbody and tfoot and no further, so rows inside a cell's nested table are never
    // collected.
    const GumboVector& children = table->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (isElement(child, GUMBO_TAG_TR)) {
            rows.push_back(child);
        } else if (isElement(child, GUMBO_TAG_THEAD) || isElement(child, GUMBO_TAG_TBODY) ||
                   isElement(child, GUMBO_TAG_TFOOT)) {
            const GumboVector& sectionRows = child->v.element.children;
            for (unsigned j = 0; j < sectionRows.length; ++j) {
                const auto* row = static_cast<const GumboNode*>(sectionRows.data[j]);
                if (isElement(row, GUMBO_TAG_TR))
                    rows.push_back(row);
            }
        }
    }
    return rows;
}

std::vector<const GumboNode*> cellsOf(const GumboNode* row)
{
    std::vector<const GumboNode*> cells;
    const GumboVector& children = row->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        // th counts as a cell, so header rows yield their header texts. Whitespace text and other
        // children are skipped, so an index names the n-th cell, not the n-th child.
        if (isElement(child, GUMBO_TAG_TD) || isElement(child, GUMBO_TAG_TH))
            cells.push_back(child);
    }
    return cells;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The text a node shows: its text descendants, scripts and styles left out, runs of white space
// folded into one blank.
QString shownText(const GumboNode* node)
{
    // The text is gathered as UTF-8 bytes. isSpace only matches ASCII bytes, and every byte of a
    // multibyte character is 0x80 or above, so such characters are never split or taken for
    // blanks.
    QByteArray text;
    bool pendingSpace = false;
    std::vector<const GumboNode*> pending{node};
    while (!pending.empty()) {
        const GumboNode* current = pending.back();
        pending.pop_back();
        switch (current->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            for (const char* c = current->v.text.text; *c; ++c) {
                if (isSpace(*c)) {
                    pendingSpace = true;
                    continue;
                }
                // A blank is written only between two non-space runs: a leading run is never
                // written, and a trailing run stays pending at the end. Text nodes "  12" and " 34
                // " give "12 34". Nodes with no space between them join directly, so "a<br>b"
                // reads as "ab".
                if (pendingSpace && !text.isEmpty())
                    text.append(' ');
                pendingSpace = false;
                text.append(*c);
            }
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboTag tag = current->v.element.tag;
            // A script or style is skipped together with its whole subtree.
            if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE)
                break;
            const GumboVector& children = current->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        default:
            break;
        }
    }
    return trimBlanks(QString::fromUtf8(text));
}

QString firstCellText(const GumboNode* row)
{
    const std::vector<const GumboNode*> cells = cellsOf(row);
    // A row with no td or th cell reads as empty text and so never matches the mark.
    return cells.empty() ? QString() : shownText(cells.front());
}

TableRows cellTexts(const std::vector<const GumboNode*>& rows)
{
    TableRows table;
    table.reserve(qsizetype(rows.size()));
    for (const GumboNode* row : rows) {
        const std::vector<const GumboNode*> cells = cellsOf(row);
        QStringList texts;
        texts.reserve(qsizetype(cells.size()));
        for (const GumboNode* cell : cells)
            texts.append(shownText(cell));
        table.append(std::move(texts));
    }
    return table;
}

QString titleOf(const GumboNode* root)
{
    const std::vector<const GumboNode*> titles = elementsByTag(root, GUMBO_TAG_TITLE);
    // Only the first title element counts, wherever it sits; a page without one gives an empty
    // title.
    return titles.empty() ? QString() : shownText(titles.front());
}

} // namespace

RankingPage readRankingPage(const QString& pageText)
{
    const QByteArray utf8 = pageText.toUtf8();
    RankingPage page;
    // Checked on the raw bytes before parsing, because the parse tree grows with the nesting
    // depth. A refused page has an empty title and no table.
    if (nestsDeeperThan(utf8, MaximumPageNesting)) {
        page.refusal = QStringLiteral("网页的标签嵌套超过 %1 层，不像是基金排行网页。").arg(MaximumPageNesting);
        return page;
    }
    const std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&ParseOptions, utf8.constData(), size_t(utf8.size())));
    // A null output leaves the page with an empty title, no table and no refusal.
    if (!output)
        return page;
    page.title = titleOf(output->document);
    // An outer table comes before the tables nested in it, so a matching outer table wins over a
    // matching inner one.
    for (const GumboNode* table : elementsByTag(output->document, GUMBO_TAG_TABLE)) {
        const std::vector<const GumboNode*> rows = rowsOf(table);
        // The row count is tested first, so the first cell of a short table is never read.
        if (rows.size() >= MinimumRankingRows && firstCellText(rows.front()) == RankingTableMark) {
            page.rankingTable = cellTexts(rows);
            break;
        }
    }
    return page;
}
