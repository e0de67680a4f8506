#ifndef LINE_UTILS_H
#define LINE_UTILS_H

#include <SDL.h>
#include <cstddef>
#include <string>

// The characters of a text file that have no glyph of their own, put into
// a form the viewer can draw: a line is shown as an editor shows it.
namespace Line_utils
{
// Tabs stop at every kTabWidth-th column, one column per character.
const std::size_t kTabWidth = 8;
// What a zero byte is drawn as, in two columns: "^@", as terminals and
// editors show it.
extern const char* const kNulMark;

// Whether a line of a file needs displayForm: it holds a tab or a zero
// byte, or it ends with a carriage return before its line feed. At most
// the first maxBytes are looked at.
bool needsDisplayForm(const char* text, const std::size_t length, const bool beforeFeed,
                      const std::size_t maxBytes);

// The first maxBytes bytes (at most) of a line as they are drawn: each tab
// widened with blanks to the next tab stop, each zero byte as kNulMark, and
// a carriage return that ends a line before its line feed left out.
std::string displayForm(const char* text, const std::size_t length, const bool beforeFeed,
                        const std::size_t maxBytes);
// The end of the piece of a line that starts at pos, for laying a long
// line out piece by piece: about 128 characters, cut where no cluster is
// split (not before a mark, a joiner or a variation selector, nor after a
// joiner) and, up to 512 characters, where no word is split either; at
// most 2048 characters (a line of nothing but marks).
std::size_t pieceEnd(const char* text, const std::size_t length, std::size_t pos);
} // namespace Line_utils

#endif
