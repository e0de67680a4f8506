#ifndef TTFTEXT_UTILS_H
#define TTFTEXT_UTILS_H

#include <SDL.h>

#include "CTtfFont.h"

// Texts and glyphs of a CTtfFont measured and drawn as SDL_ttf 2.0 measures
// and draws them without smoothing.
//
// A text is read as Ttf_utils::decodeChar reads it, up to its zero byte or
// a character read as zero; byte-order marks are skipped, and after the
// swapped one every character is read with its bytes swapped. Kerning
// between two glyphs that the font provides moves the pen.
// - Size: the pen starts at 0; each glyph widens the text to pen + minx on
//   the left and to pen + the larger of maxx and advance on the right; the
//   height is the font's, or more when a glyph reaches further down
//   (unhinted glyphs may).
// - Pixels: an 8-bit surface of that size, colour 0 transparent (the
//   inverse of the text colour) and colour 1 the text colour. The pen starts at 0, moved right by
//   -minx of the first glyph when that is negative. Each glyph's rows go yoffset rows down (those
//   outside the surface skipped), at most maxx - minx of their pixels ORed in from column pen +
//   minx on; columns past the end of a row run on into the next one, none out of the surface.
namespace TtfText_utils
{
// The size of a UTF-8 text; false, with SDL's error set, when a glyph
// cannot be loaded.
bool size(CTtfFont& font, const char* text, int& width, int& height);

// The text drawn; null, with SDL's error set, when it has no width or a
// glyph cannot be loaded or drawn.
SDL_Surface* renderSolid(CTtfFont& font, const char* text, const SDL_Color& color);

// One glyph drawn: an 8-bit surface as wide and high as the glyph's pixels,
// with the colours of a text.
SDL_Surface* renderGlyphSolid(CTtfFont& font, const Uint16 code, const SDL_Color& color);
} // namespace TtfText_utils

#endif
