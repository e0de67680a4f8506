/*
 * Computes the bidirectional levels of a line with FriBidi and the left-to-right order of runs
 * from their levels. embeddingLevels gets each character's type, then its bracket type, then the
 * paragraph's levels with a left-to-right base, and finally sets back to 0 the whitespace and
 * explicit codes at the end of the line and before each tab or block separator. visualOrder works
 * only on the levels it is given, one per run.
 */
#include "Bidi_utils.h"

#include <algorithm>

void Bidi_utils::embeddingLevels(const std::vector<Uint32>& codes,
                                 std::vector<FriBidiCharType>& types,
                                 std::vector<FriBidiLevel>& levels)
{
    const std::size_t count = codes.size();
    const FriBidiStrIndex length = static_cast<FriBidiStrIndex>(count);
    // Sizing both outputs first keeps them as long as codes, even when codes is empty or FriBidi
    // fails.
    types.assign(count, 0);
    levels.assign(count, 0);
    if (count == 0)
        return;
    std::vector<FriBidiBracketType> brackets(count);
    fribidi_get_bidi_types(codes.data(), length, types.data());
    fribidi_get_bracket_types(codes.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_LTR;
    // When FriBidi fails (returns 0), every level goes back to 0, so the line reads plainly left
    // to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
        levels.assign(count, 0);
    // Walking backwards, trailing is true at the line's end and again right after each separator,
    // so only the whitespace run just before it is reset.
    bool trailing = true;
    for (std::size_t i = count; i-- > 0;)
    {
        const FriBidiCharType type = types[i];
        if (type == FRIBIDI_TYPE_SS || type == FRIBIDI_TYPE_BS)
        {
            levels[i] = 0;
            trailing = true;
        }
        else if (trailing && (FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(type) || FRIBIDI_IS_ISOLATE(type)))
            levels[i] = 0;
        else
            trailing = false;
    }
}

std::vector<std::size_t> Bidi_utils::visualOrder(const std::vector<Uint8>& levels)
{
    std::vector<std::size_t> order(levels.size());
    Uint8 highest = 0;
    // With no odd level, lowestOdd stays 0xFF and the loop below never runs. Example: levels
    // {0,2,2,1} give highest 2 and lowestOdd 1. Level 2 turns order {0,1,2,3} into {0,2,1,3}, then
    // level 1 into {0,3,1,2}.
    Uint8 lowestOdd = 0xFF;
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        order[i] = i;
        highest = std::max(highest, levels[i]);
        if (levels[i] & 1)
            lowestOdd = std::min(lowestOdd, levels[i]);
    }
    // level > 0 keeps level-0 runs from ever being turned around.
    for (int level = highest; level >= lowestOdd && level > 0; --level)
    {
        for (std::size_t i = 0; i < order.size();)
        {
            if (levels[order[i]] < level)
            {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && levels[order[end]] >= level)
                ++end;
            std::reverse(order.begin() + i, order.begin() + end);
            i = end;
        }
    }
    return order;
}
