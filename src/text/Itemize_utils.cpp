/*
 * Turns a line of characters into shaping runs in two steps. chooseFonts gives each character a
 * font index from the set. itemize then groups neighbouring characters that share a bidi level and
 * a font index, such as chooseFonts gives. When built with HarfBuzz, the runs also share a script.
 * Runs come out in logical order, with end exclusive.
 */
#include "Itemize_utils.h"

#include "CFontSet.h"
#include "Unicode_utils.h"

void Itemize_utils::chooseFonts(const std::vector<Uint32>& codes,
                                const std::vector<FriBidiCharType>& types, CFontSet& fonts,
                                std::vector<std::size_t>& chosen)
{
    const std::size_t count = codes.size();
    chosen.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const Uint32 code = codes[i];
        const bool ignorable = Unicode_utils::isIgnorable(code);
        // Only the first character, or one that is neither a nonspacing mark nor ignorable, always
        // goes to fontFor. An ignorable character keeps the previous font even when that font
        // lacks its glyph.
        const bool attached = types[i] == FRIBIDI_TYPE_NSM || ignorable;
        if (i > 0 && attached && (ignorable || fonts.hasGlyph(chosen[i - 1], code)))
            chosen[i] = chosen[i - 1];
        else
            chosen[i] = fonts.fontFor(code);
    }
}

std::vector<Itemize_utils::T_ITEM> Itemize_utils::itemize(const std::vector<Uint32>& codes,
                                                          const std::vector<FriBidiLevel>& levels,
                                                          const std::vector<std::size_t>& fonts)
{
    std::vector<T_ITEM> items;
#ifdef COMMANDER_HARFBUZZ
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_script_t script = HB_SCRIPT_COMMON;
#endif
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
        bool split =
            items.empty() || levels[i] != items.back().level || fonts[i] != items.back().font;
#ifdef COMMANDER_HARFBUZZ
        // Common, inherited and unknown characters take the running script, so they never split a
        // run by script.
        hb_script_t own = hb_unicode_script(unicode, codes[i]);
        if (own == HB_SCRIPT_COMMON || own == HB_SCRIPT_INHERITED || own == HB_SCRIPT_UNKNOWN)
            own = script;
        else if (!split && script != HB_SCRIPT_COMMON && own != script)
            split = true;
        script = own;
#endif
        if (split)
        {
            T_ITEM item;
            item.start = i;
            item.level = levels[i];
            item.font = fonts[i];
#ifdef COMMANDER_HARFBUZZ
            item.script = script;
#endif
            items.push_back(item);
        }
#ifdef COMMANDER_HARFBUZZ
        // A run that began with common characters, such as "1 a", takes the first real script met,
        // here Latin at 'a'.
        if (items.back().script == HB_SCRIPT_COMMON)
            items.back().script = script;
#endif
        items.back().end = i + 1;
    }
    return items;
}
