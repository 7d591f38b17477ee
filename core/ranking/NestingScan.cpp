/*
 * Measures how deep the elements of an HTML text nest, in one pass over its bytes and without
 * building a tree, stopping as soon as the depth passes a limit. Scanner jumps from one '<' to the
 * next, skips comments, declarations and processing instructions, reads each tag's name through
 * gumbo's tag lookup and keeps a stack of open elements. Start tags push onto it and end tags pop
 * from it. TagKinds and impliedEndOf tell open() and close() which elements a tag may close and
 * where a search must stop, so the stack follows the parser's own closing of misnested markup. The
 * scan's state is the read position, the stack, a count of open svg and math elements, and a flag
 * set by plaintext that ends the scan.
 */
#include "NestingScan.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

// An end tag or an implied end looks this far down the open elements for its element; one that is
// deeper is left open, which only makes the count higher.
constexpr int SearchDepth = 16;

// An open element as the scan records it; a name gumbo does not know gets GUMBO_TAG_UNKNOWN, so
// for those elements only nameHash tells one from another.
struct Element {
    GumboTag tag;
    // Tells apart the elements gumbo does not know by name.
    size_t nameHash;
};

// A linear search, which is cheap enough because TagKinds calls it only while it builds its table.
bool isOneOf(GumboTag tag, std::initializer_list<GumboTag> tags)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Elements without content or end tag: open() never pushes them.
bool listedVoid(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
                         GUMBO_TAG_COL, GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMAGE, GUMBO_TAG_IMG,
                         GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_PARAM,
                         GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR});
}

// Elements whose text is not markup: their content is skipped up to their end tag.
bool listedRawText(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED,
                         GUMBO_TAG_NOFRAMES, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE});
}

// Their end tags are handled by the adoption agency, which may reopen them further down: such an end
// tag counts only when it closes the innermost element.
bool listedFormatting(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT,
                         GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG,
                         GUMBO_TAG_TT, GUMBO_TAG_U});
}

bool listedTablePart(GumboTag tag)
{
    return isOneOf(tag, {GUMBO_TAG_TABLE, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
                         GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH});
}

// The elements an end tag of an ordinary element cannot close past (HTML's "special" elements, the
// ones this scan keeps open).
bool listedSpecial(GumboTag tag)
{
    return listedTablePart(tag) ||
           isOneOf(tag,
                   {GUMBO_TAG_ADDRESS, GUMBO_TAG_APPLET,   GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE,
                    GUMBO_TAG_BUTTON,  GUMBO_TAG_CENTER,   GUMBO_TAG_DD,      GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
                    GUMBO_TAG_DIV,     GUMBO_TAG_DL,       GUMBO_TAG_DT,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION,
                    GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,    GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,
                    GUMBO_TAG_H2,      GUMBO_TAG_H3,       GUMBO_TAG_H4,      GUMBO_TAG_H5,       GUMBO_TAG_H6,
                    GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP,   GUMBO_TAG_LI,      GUMBO_TAG_LISTING,  GUMBO_TAG_MAIN,
                    GUMBO_TAG_MARQUEE, GUMBO_TAG_MENU,     GUMBO_TAG_NAV,     GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT,
                    GUMBO_TAG_OL,      GUMBO_TAG_P,        GUMBO_TAG_PRE,     GUMBO_TAG_SECTION,  GUMBO_TAG_SELECT,
                    GUMBO_TAG_SUMMARY, GUMBO_TAG_TEMPLATE, GUMBO_TAG_UL});
}

// The lists above as one table of flags, looked up once per tag: the scan runs over every tag of
// every page.
enum TagKind : unsigned char { Void = 1, RawText = 2, Formatting = 4, TablePart = 8, Special = 16, Merged = 32 };

// One byte of TagKind flags for every tag value from 0 to GUMBO_TAG_LAST, so has() indexes by the
// tag directly; a tag that no list names gets no flags and is handled as an ordinary element.
class TagKinds
{
public:
    TagKinds()
    {
        for (int i = 0; i < int(m_flags.size()); ++i) {
            const auto tag = GumboTag(i);
            m_flags[size_t(i)] = (listedVoid(tag) ? Void : 0) | (listedRawText(tag) ? RawText : 0) |
                                 (listedFormatting(tag) ? Formatting : 0) | (listedTablePart(tag) ? TablePart : 0) |
                                 (listedSpecial(tag) ? Special : 0) |
                                 (isOneOf(tag, {GUMBO_TAG_HTML, GUMBO_TAG_HEAD, GUMBO_TAG_BODY}) ? Merged : 0);
        }
    }
    bool has(GumboTag tag, TagKind kind) const { return (m_flags[size_t(tag)] & kind) != 0; }

private:
    std::array<unsigned char, GUMBO_TAG_LAST + 1> m_flags{};
};

// The table is a function-local static, so it is built once, on the first call, and C++ guarantees
// that build happens once even when scans run on several threads.
bool is(GumboTag tag, TagKind kind)
{
    static const TagKinds kinds;
    return kinds.has(tag, kind);
}

// The open elements a start tag closes by implication, and the element that stops the search.
struct ImpliedEnd {
    // Padded with GUMBO_TAG_LAST.
    std::array<GumboTag, 3> closes;
    GumboTag boundary;
};

// For example, a <td> start tag while [table, tbody, tr, td, span] are open finds the td at index
// 3 and pops it and the span; a td inside a nested table stops at that table and leaves the outer
// cell open.
std::optional<ImpliedEnd> impliedEndOf(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        return ImpliedEnd{{GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_LAST}, GUMBO_TAG_TABLE};
    case GUMBO_TAG_TR:
        return ImpliedEnd{{GUMBO_TAG_TR, GUMBO_TAG_LAST, GUMBO_TAG_LAST}, GUMBO_TAG_TABLE};
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
        return ImpliedEnd{{GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT}, GUMBO_TAG_TABLE};
    case GUMBO_TAG_LI:
        return ImpliedEnd{{GUMBO_TAG_LI, GUMBO_TAG_LAST, GUMBO_TAG_LAST}, GUMBO_TAG_UL};
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
        return ImpliedEnd{{GUMBO_TAG_DT, GUMBO_TAG_DD, GUMBO_TAG_LAST}, GUMBO_TAG_DL};
    case GUMBO_TAG_P:
        return ImpliedEnd{{GUMBO_TAG_P, GUMBO_TAG_LAST, GUMBO_TAG_LAST}, GUMBO_TAG_TABLE};
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
        return ImpliedEnd{{GUMBO_TAG_OPTION, GUMBO_TAG_LAST, GUMBO_TAG_LAST}, GUMBO_TAG_SELECT};
    default:
        return std::nullopt;
    }
}

// Holds a pointer into the bytes of html, which must outlive the Scanner.
class Scanner
{
public:
    Scanner(const QByteArray& html, int limit) : m_text(html.constData()), m_size(html.size()), m_limit(limit) {}

    // Returns true on the first start tag that lifts the stack above m_limit; returns false at the
    // end of the text or once plaintext is reached.
    bool tooDeep()
    {
        while (m_at < m_size) {
            const char* tagStart = static_cast<const char*>(memchr(m_text + m_at, '<', size_t(m_size - m_at)));
            if (!tagStart)
                return false;
            // m_at now stands just past the '<'.
            m_at = tagStart - m_text + 1;
            // An unterminated comment runs to the end of the text.
            if (startsWith("!--")) {
                skipPast("-->", 3);
                continue;
            }
            // <!DOCTYPE ...>, <![CDATA[...]]> and <?...?> are skipped up to their first '>' and
            // open nothing.
            if (m_at < m_size && (m_text[m_at] == '!' || m_text[m_at] == '?')) {
                skipPast(">", 1);
                continue;
            }
            const bool endTag = m_at < m_size && m_text[m_at] == '/';
            const qsizetype nameStart = endTag ? m_at + 1 : m_at;
            // A '<' or "</" that is not followed by a letter is text, as in "a < b"; the search
            // resumes after it.
            if (nameStart >= m_size || !isLetter(m_text[nameStart]))
                continue;
            qsizetype nameEnd = nameStart;
            while (nameEnd < m_size && !isSpace(m_text[nameEnd]) && m_text[nameEnd] != '/' && m_text[nameEnd] != '>')
                ++nameEnd;
            const QByteArrayView name(m_text + nameStart, nameEnd - nameStart);
            const Element element{gumbo_tagn_enum(name.data(), unsigned(name.size())), nameHash(name)};
            m_at = nameEnd;
            // Attributes are skipped for end tags too, so a '<' inside a quoted value is never
            // read as a new tag.
            const bool selfClosing = skipAttributes();
            if (endTag)
                close(element);
            else if (open(element, selfClosing))
                return true;
            // After <plaintext> everything is text, so no later tag can deepen the nesting.
            if (m_plainText)
                return false;
        }
        return false;
    }

private:
    // OR-ing 0x20 folds ASCII capitals to lower case: 'A' (0x41) becomes 'a' (0x61), while '@'
    // (0x40) becomes '`' (0x60), which falls outside the range.
    static bool isLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

    // A case-folded polynomial hash that wraps on overflow; for example "ab" gives 97 × 31 + 98 =
    // 3105. Only unknown tags compare it.
    static size_t nameHash(QByteArrayView name)
    {
        size_t hash = 0;
        for (const char c : name)
            hash = hash * 31 + size_t(c | 0x20);
        return hash;
    }

    bool startsWith(const char* text) const
    {
        const qsizetype length = qsizetype(strlen(text));
        return m_size - m_at >= length && memcmp(m_text + m_at, text, size_t(length)) == 0;
    }

    // Leaves m_at just past the marker, or at the end of the text when the marker is not found.
    void skipPast(const char* marker, qsizetype length)
    {
        const QByteArrayView rest(m_text + m_at, m_size - m_at);
        const qsizetype found = rest.indexOf(QByteArrayView(marker, length));
        m_at = found < 0 ? m_size : m_at + found + length;
    }

    // Skips to the tag's '>', quoted attribute values included; returns whether the tag ends in "/>".
    bool skipAttributes()
    {
        char quote = 0;
        char previous = 0;
        while (m_at < m_size) {
            const char c = m_text[m_at++];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if ((c == '"' || c == '\'') && previous == '=') {
                quote = c;
            } else if (c == '>') {
                return previous == '/';
            }
            // Spaces leave previous unchanged, so "= \"v\"" opens a quoted value and "/ >" still
            // counts as self-closing.
            if (!isSpace(c))
                previous = c;
        }
        return false;
    }

    // The content of a raw-text element ends at its own end tag only.
    void skipRawText(GumboTag tag)
    {
        const char* name = gumbo_normalized_tagname(tag);
        const qsizetype length = qsizetype(strlen(name));
        while (m_at < m_size) {
            skipPast("</", 2);
            if (m_size - m_at >= length && qstrnicmp(m_text + m_at, name, size_t(length)) == 0)
                return;
        }
    }

    // Index of the innermost open element matching, searching no deeper than SearchDepth and not
    // past a stopping element; -1 when there is none.
    template <typename Matches, typename Stops>
    qsizetype find(Matches matches, Stops stops) const
    {
        // With 20 open elements and SearchDepth 16, indices 19 down to 4 are searched.
        const qsizetype deepest = std::max<qsizetype>(0, qsizetype(m_open.size()) - SearchDepth);
        for (qsizetype i = qsizetype(m_open.size()) - 1; i >= deepest; --i) {
            if (matches(m_open[size_t(i)]))
                return i;
            if (stops(m_open[size_t(i)]))
                return -1;
        }
        return -1;
    }

    // With a limit of 512, the 513th element open at once makes this return true.
    bool open(const Element& element, bool selfClosing)
    {
        const GumboTag tag = element.tag;
        // svg and math are counted before the self-closing test, so "<svg/>" at top level sees
        // m_foreign above 0, is not pushed, and has its count undone at the next check.
        if (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH)
            ++m_foreign;
        // html, head and body merge into the ones that are open already.
        if (is(tag, Merged) || is(tag, Void) || (selfClosing && m_foreign > 0)) {
            if (selfClosing && (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH))
                --m_foreign;
            return false;
        }
        if (tag == GUMBO_TAG_PLAINTEXT) {
            m_plainText = true;
            return false;
        }
        // Inside svg or math, <style> and <title> hold markup and are counted like other elements.
        if (m_foreign == 0 && is(tag, RawText)) {
            skipRawText(tag);
            return false;
        }
        if (const std::optional<ImpliedEnd> implied = impliedEndOf(tag)) {
            const qsizetype closed = find(
                [&](const Element& open) {
                    return std::find(implied->closes.begin(), implied->closes.end(), open.tag) != implied->closes.end();
                },
                [&](const Element& open) { return open.tag == implied->boundary; });
            // Pops the matched element together with everything opened inside it.
            if (closed >= 0)
                m_open.resize(size_t(closed));
        }
        m_open.push_back(element);
        return int(m_open.size()) > m_limit;
    }

    // The search range depends on the kind of end tag. For example, </span> with [div, span, b]
    // open passes b, finds span at index 1 and leaves [div]. An end tag that matches nothing
    // closes nothing.
    void close(const Element& element)
    {
        const GumboTag tag = element.tag;
        const auto same = [&](const Element& open) {
            // Unknown tags match only when their name hashes agree, so </foo> does not close
            // <bar>.
            return open.tag == tag && (tag != GUMBO_TAG_UNKNOWN || open.nameHash == element.nameHash);
        };
        qsizetype closed = -1;
        if (is(tag, Formatting)) {
            closed = !m_open.empty() && same(m_open.back()) ? qsizetype(m_open.size()) - 1 : -1;
        } else if (is(tag, TablePart)) {
            closed = find(same, [&](const Element& open) { return open.tag == GUMBO_TAG_TABLE; });
        } else if (is(tag, Special)) {
            closed = find(same, [](const Element& open) { return is(open.tag, TablePart); });
        } else {
            closed = find(same, [](const Element& open) { return is(open.tag, Special); });
        }
        if (closed < 0)
            return;
        // Each svg or math element popped with the rest lowers the foreign count.
        for (qsizetype i = closed; i < qsizetype(m_open.size()); ++i) {
            if (m_open[size_t(i)].tag == GUMBO_TAG_SVG || m_open[size_t(i)].tag == GUMBO_TAG_MATH)
                --m_foreign;
        }
        m_open.resize(size_t(closed));
    }

    const char* m_text;
    qsizetype m_size;
    int m_limit;
    qsizetype m_at = 0;
    // The open elements, innermost last; html, head, body, void, raw-text and plaintext elements
    // never enter it.
    std::vector<Element> m_open;
    // How many svg or math elements are open; while it is above 0, "/>" closes an element and
    // raw-text tags are read as ordinary ones.
    int m_foreign = 0;
    bool m_plainText = false;
};

} // namespace

// A fresh Scanner on each call, so no state carries over from one page to the next.
bool nestsDeeperThan(const QByteArray& html, int limit)
{
    return Scanner(html, limit).tooDeep();
}
