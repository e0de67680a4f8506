#ifndef ITEMIZE_UTILS_H
#define ITEMIZE_UTILS_H

#include <SDL.h>
#include <cstddef>
#include <vector>

#include <fribidi.h>
#ifdef COMMANDER_HARFBUZZ
#include <hb.h>
#endif

class CFontSet;

// A line cut into the runs that are shaped each on its own: one font, one
// level, one script.
namespace Itemize_utils
{
// A run of characters, from start to end - 1, shaped together.
struct T_ITEM
{
    std::size_t start;
    std::size_t end;
    Uint8 level;
    std::size_t font;
#ifdef COMMANDER_HARFBUZZ
    hb_script_t script;
#endif
};

// The font of each character: the first of the set that has it. A mark or
// an ignorable character stays with the character before it when that
// one's font has it; a mark that its base's font lacks comes from the
// first font that has it, like any character.
void chooseFonts(const std::vector<Uint32>& codes, const std::vector<FriBidiCharType>& types,
                 CFontSet& fonts, std::vector<std::size_t>& chosen);

// The runs of one font, level and script, in logical order. Characters of
// no script of their own (digits, blanks, punctuation, marks) go with the
// run they are in.
std::vector<T_ITEM> itemize(const std::vector<Uint32>& codes,
                            const std::vector<FriBidiLevel>& levels,
                            const std::vector<std::size_t>& fonts);
} // namespace Itemize_utils

#endif
