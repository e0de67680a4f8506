#ifndef UNICODE_UTILS_H
#define UNICODE_UTILS_H

#include <SDL.h>
#include <cstddef>
#include <string>
#include <vector>

// Characters as the layout with fallback fonts reads them.
namespace Unicode_utils
{
// Longest text laid out with the fallback fonts, in characters; the rest of
// a longer one is not drawn.
const std::size_t kMaxFullChars = 1024;

// Decodes UTF-8 up to a zero byte, each byte of a malformed sequence read as
// U+FFFD, at most kMaxFullChars characters.
void decodeText(const std::string& text, std::vector<Uint32>& codes);

// Characters that draw nothing and stay in the run of the one before them:
// the soft hyphen, joiners and other format controls, variation selectors
// and the byte-order mark.
bool isIgnorable(const Uint32 code);

// Whether a character read as SDL_ttf reads it (the bytes it takes from
// at, its code cut to 16 bits, whether the main font has a glyph for
// it) makes the text it is in take the layout with fallback fonts: one the
// main font lacks, one written right to left, one past U+FFFF.
bool needsFallback(const char* at, const std::size_t size, const Uint16 code, const bool provided);
} // namespace Unicode_utils

#endif
