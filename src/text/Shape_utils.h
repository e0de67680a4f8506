#ifndef SHAPE_UTILS_H
#define SHAPE_UTILS_H

#include <SDL.h>
#include <cstddef>
#include <vector>

#include <fribidi.h>

#include "Itemize_utils.h"

class CFontSet;

// The runs of a line turned into glyphs: Arabic letters joined, the marks
// of Thai and Devanagari placed on their letters (by HarfBuzz where the
// program has it), one run after the other in visual order.
namespace Shape_utils
{
// A glyph of a text laid out with fallback fonts.
struct T_PLACED
{
    // The font of the set (0: the main font) and the glyph's index in it
    // (0: its missing-glyph box).
    std::size_t font;
    Uint32 index;
    // The character it was shaped from: its position among the text's
    // characters; marks and joined letters share their cluster's.
    std::size_t cluster;
    // Pen position and move, in pixels; y upward.
    int x;
    int y;
    int advance;
};

#ifndef COMMANDER_HARFBUZZ
// Without a shaping library: Arabic letters take their joined forms from
// the presentation forms of Unicode, and characters written right to left
// their mirrored forms, where a font has them.
void presentationForms(std::vector<Uint32>& codes, const std::vector<FriBidiCharType>& types,
                       const std::vector<FriBidiLevel>& levels, CFontSet& fonts);
#endif

// The glyphs of the runs, taken in the visual order given, each run shaped
// in its font and direction, the pen going on from one run to the next;
// placed left to right.
void shapeRuns(const std::vector<Uint32>& codes, const std::vector<FriBidiCharType>& types,
               const std::vector<Itemize_utils::T_ITEM>& items,
               const std::vector<std::size_t>& order, CFontSet& fonts,
               std::vector<T_PLACED>& placed);
} // namespace Shape_utils

#endif
