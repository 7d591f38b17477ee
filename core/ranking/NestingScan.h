#pragma once

#include <QByteArray>

// Real ranking pages nest their elements fewer than 30 deep. A page nested far deeper is hostile or
// broken: gumbo frees its tree recursively, so a deep enough page overflows the stack, and its parse
// time grows with the square of the depth. Pages nested deeper than this are refused before parsing.
inline constexpr int MaximumPageNesting = 512;

// Whether the elements of the HTML text (UTF-8) nest deeper than limit. The scan is one pass over
// the text and errs on the high side: where markup is misnested it counts at least as deep as an HTML
// parser builds, so a page it passes cannot make the parser nest much deeper.
bool nestsDeeperThan(const QByteArray& html, int limit);
