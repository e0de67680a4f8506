#ifndef BIDI_UTILS_H
#define BIDI_UTILS_H

#include <SDL.h>
#include <cstddef>
#include <vector>

#include <fribidi.h>

// Reading order of a line by the Unicode bidirectional algorithm, with a
// left-to-right base direction: names are read left to right, and a part
// written right to left is turned around within them.
namespace Bidi_utils
{
// The bidirectional type and the embedding level of each character; the
// whitespace at the end of the line and before a tab goes back to the base
// level.
void embeddingLevels(const std::vector<Uint32>& codes, std::vector<FriBidiCharType>& types,
                     std::vector<FriBidiLevel>& levels);

// The visual order, left to right, of runs in logical order with the given
// levels: from the highest level down to the lowest odd one, every
// sequence of runs at that level or above is reversed.
std::vector<std::size_t> visualOrder(const std::vector<Uint8>& levels);
} // namespace Bidi_utils

#endif
