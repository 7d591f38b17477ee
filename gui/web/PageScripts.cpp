/*
 * Builds JavaScript source text for the browser windows. findScript puts TextModel's helpers in
 * front of a search whose state stays in window.quillmereFindRange between runs, and
 * resetFindRangeScript resets that state. dragStartScript installs a dragstart listener that calls
 * the bridge webChannelScript sets up at document creation. afterLoadScript scrolls the page and
 * returns its title.
 */
#include "PageScripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace
{

// The page's text as the find range counts it: the text the user sees, that is the rendered text nodes
// of the body in document order. Scripts and style sheets, nodes inside anything not rendered (closed
// menus and tabs, display:none, visibility:hidden) and nodes of white space alone are left out, so a
// search never selects text nobody can see and the skip of a repeated search counts visible characters.
const char* const TextModel = R"JS(
function quillmereTextModel() {
    var body = document.body;
    if (!body)
        return null;
    var skipped = { SCRIPT: true, STYLE: true, NOSCRIPT: true, TEMPLATE: true };
    var probe = document.createRange();
    var visible = function (node) {
        var parent = node.parentElement;
        if (!parent || window.getComputedStyle(parent).visibility !== 'visible')
            return false;
        probe.selectNodeContents(node);
        return probe.getClientRects().length > 0;
    };
    var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, {
        acceptNode: function (node) {
            for (var parent = node.parentNode; parent && parent !== body; parent = parent.parentNode) {
                if (skipped[parent.nodeName])
                    return NodeFilter.FILTER_REJECT;
            }
            if (!/\S/.test(node.data) || !visible(node))
                return NodeFilter.FILTER_REJECT;
            return NodeFilter.FILTER_ACCEPT;
        }
    });
    var model = { text: '', nodes: [], starts: [] };
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        model.nodes.push(node);
        model.starts.push(model.text.length);
        model.text += node.data;
    }
    return model;
}
function quillmerePosition(model, offset, isEnd) {
    var low = 0, high = model.nodes.length - 1;
    while (low < high) {
        var middle = (low + high + 1) >> 1;
        var start = model.starts[middle];
        if (isEnd ? start < offset : start <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    return { node: model.nodes[low], offset: offset - model.starts[low] };
}
)JS";

// The text is wrapped as a one-element JSON array, so quotes, backslashes and line breaks in the
// find text are escaped before they are placed in the script.
QString jsonArgument(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
}

} // namespace

QString afterLoadScript(double scrollOffset)
{
    // A horizontal target of scrollWidth scrolls as far right as the page allows. Each step
    // catches its own errors, so a failed scroll still returns the title.
    return QStringLiteral(R"JS(
(function (offset) {
    try {
        window.scrollTo(document.body.scrollWidth, offset);
    } catch (e) {
    }
    try {
        return String(document.title);
    } catch (e) {
        return null;
    }
})(%1)
)JS")
        .arg(scrollOffset, 0, 'f');
}

QString webChannelScript()
{
    // The channel library is read from Qt WebChannel's resource; if it cannot be opened the result
    // is empty, and the caller then sets up no channel.
    QFile channelLibrary(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelLibrary.open(QIODevice::ReadOnly))
        return {};
    // The object name "bridge" must match the name the window registers on its QWebChannel, or
    // window.quillmereBridge stays undefined.
    return QString::fromUtf8(channelLibrary.readAll()) + QStringLiteral(R"JS(
new QWebChannel(qt.webChannelTransport, function (channel) {
    window.quillmereBridge = channel.objects.bridge;
});
)JS");
}

QString dragStartScript()
{
    // The listener is removed by its stored reference, using the same capture flag it was added
    // with. preventDefault cancels the drag, so nothing is dropped anywhere.
    return QStringLiteral(R"JS(
(function () {
    if (window.quillmereDragStart)
        document.removeEventListener('dragstart', window.quillmereDragStart, true);
    window.quillmereDragStart = function (event) {
        event.preventDefault();
        var text = String(window.getSelection());
        if (window.quillmereBridge)
            window.quillmereBridge.dragStarted(text);
    };
    document.addEventListener('dragstart', window.quillmereDragStart, true);
    return true;
})()
)JS");
}

QString resetFindRangeScript()
{
    // An end of -1 stands for the end of the page text.
    return QStringLiteral("window.quillmereFindRange = { start: 0, end: -1 }; true;");
}

// quillmerePosition binary-searches the node starts for the last node starting at or before the
// offset; for an end offset the start must be strictly smaller, so a boundary stays in the earlier
// node. With "ab" and "cd" at starts 0 and 2, offset 2 maps to the second node at 0 as a start,
// but to the first node at 2 as an end.
QString findScript(const QString& text, int skip, bool advance)
{
    // The range is reset before searching, so every return of false leaves a whole-body range.
    // Lowercasing is used only when it keeps both lengths, so found offsets still fit model.text.
    // For "abcabc" and "abc", a first press selects 0 to 3; a second press with skip 3 starts at 3
    // and selects 3 to 6.
    return QString::fromLatin1(TextModel) + QStringLiteral(R"JS(
(function (needle, skip, advance) {
    var range = window.quillmereFindRange || { start: 0, end: -1 };
    window.quillmereFindRange = { start: 0, end: -1 };
    var model = quillmereTextModel();
    if (!model || needle.length === 0)
        return false;
    var length = model.text.length;
    var start = Math.min(range.start, length);
    var end = range.end < 0 ? length : Math.min(range.end, length);
    if (advance) {
        start = Math.min(start + skip, length);
        end = length;
    }
    var haystack = model.text.toLowerCase();
    var wanted = needle.toLowerCase();
    if (haystack.length !== model.text.length || wanted.length !== needle.length) {
        haystack = model.text;
        wanted = needle;
    }
    var found = haystack.indexOf(wanted, start);
    if (found < 0 || found + wanted.length > end)
        return false;
    window.quillmereFindRange = { start: found, end: found + wanted.length };
    try {
        var from = quillmerePosition(model, found, false);
        var to = quillmerePosition(model, found + wanted.length, true);
        var match = document.createRange();
        match.setStart(from.node, from.offset);
        match.setEnd(to.node, to.offset);
        var selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(match);
        var element = from.node.parentElement;
        if (element)
            element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    } catch (e) {
    }
    return true;
}))JS") +
           QStringLiteral("(%1[0], %2, %3)")
               .arg(jsonArgument(text))
               .arg(skip)
               .arg(advance ? QLatin1String("true") : QLatin1String("false"));
}
