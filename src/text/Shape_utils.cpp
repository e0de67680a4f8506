/*
 * Turns the runs of a line into positioned glyphs. shapeRuns clears the output and walks the runs
 * in the visual order given, sharing one 26.6 fixed-point pen, so each run starts where the
 * previous one ended. With HarfBuzz each run is shaped by the font's shaper. Without it, each
 * character gets its own glyph: a base character and the nonspacing marks after it form a cluster,
 * and the clusters are reversed for right-to-left runs. presentationForms, built only without
 * HarfBuzz, rewrites codes in place with the joined and mirrored forms that a font of the set can
 * draw.
 */
#include "Shape_utils.h"

#include <algorithm>

#include "CFontSet.h"
#include "Unicode_utils.h"

#ifdef COMMANDER_HARFBUZZ
#include <hb.h>
#endif

namespace
{
// Pixels of a 26.6 position, rounded.
inline int pixelsOf(const int fixed)
{
    // Adding half a pixel (32/64) rounds to the nearest pixel: 95 gives 127 >> 6 = 1, and 96 gives
    // 128 >> 6 = 2.
    return (fixed + 32) >> 6;
}

#ifdef COMMANDER_HARFBUZZ
// Shapes one run with HarfBuzz; the pen is in 26.6 fixed point.
void shapeRun(const std::vector<Uint32>& codes, const Itemize_utils::T_ITEM& item, CFontSet& fonts,
              int& pen, std::vector<Shape_utils::T_PLACED>& placed)
{
    // The buffer is created once and reused by every call, so it must be cleared before each run.
    static hb_buffer_t* buffer = hb_buffer_create();
    hb_font_t* shaper = fonts.shaper(item.font);
    // A font with no shaper yields no glyphs, and the pen stays where it is.
    if (shaper == NULL)
        return;
    hb_buffer_clear_contents(buffer);
    // The whole line is added, with the run marked by its offset and length, so shaping sees the
    // neighbouring characters as context and clusters come back as indices into codes.
    hb_buffer_add_utf32(buffer, codes.data(), static_cast<int>(codes.size()),
                        static_cast<unsigned int>(item.start),
                        static_cast<int>(item.end - item.start));
    // An odd bidi level means the run is written right to left.
    hb_buffer_set_direction(buffer, (item.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, item.script);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaper, buffer, NULL, 0);
    unsigned int nbGlyphs = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &nbGlyphs);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &nbGlyphs);
    for (unsigned int g = 0; g < nbGlyphs; ++g)
    {
        Shape_utils::T_PLACED glyph;
        glyph.font = item.font;
        glyph.index = infos[g].codepoint;
        glyph.cluster = infos[g].cluster;
        // Offsets are rounded separately from the advance. Taking the advance as a difference of
        // rounded pens keeps pixel advances from drifting: pens 40 and 80 give pixelsOf values 1
        // and 1, so the advance is 0; the next pen, 120, gives 2, so that advance is 1.
        glyph.x = pixelsOf(pen + positions[g].x_offset);
        glyph.y = pixelsOf(positions[g].y_offset);
        glyph.advance = pixelsOf(pen + positions[g].x_advance) - pixelsOf(pen);
        pen += positions[g].x_advance;
        placed.push_back(glyph);
    }
}
#else
// One glyph per character; a character and the marks after it form a
// cluster, and right to left the clusters go in reverse order. The pen is
// in 26.6 fixed point.
void shapeRun(const std::vector<Uint32>& codes, const std::vector<FriBidiCharType>& types,
              const Itemize_utils::T_ITEM& item, CFontSet& fonts, int& pen,
              std::vector<Shape_utils::T_PLACED>& placed)
{
    FT_Face face = fonts.face(item.font);
    if (face == NULL)
        return;
    std::vector<std::size_t> clusters;
    for (std::size_t i = item.start; i < item.end; ++i)
    {
        // A run always opens a cluster at its first character, even when that character is a mark,
        // because no base in the run precedes it.
        if (i == item.start || types[i] != FRIBIDI_TYPE_NSM)
            clusters.push_back(i);
    }
    // Only the order of the clusters is reversed; within a cluster, the base still comes before
    // its marks.
    if ((item.level & 1) != 0)
        std::reverse(clusters.begin(), clusters.end());
    for (const std::size_t first : clusters)
    {
        std::size_t last = first + 1;
        // Extends the cluster over the nonspacing marks that follow its first character.
        while (last < item.end && types[last] == FRIBIDI_TYPE_NSM && last != item.start)
            ++last;
        for (std::size_t i = first; i < last; ++i)
        {
            // Ignorable characters get no glyph and do not move the pen.
            if (Unicode_utils::isIgnorable(codes[i]))
                continue;
            Shape_utils::T_PLACED glyph;
            glyph.font = item.font;
            glyph.index = FT_Get_Char_Index(face, codes[i]);
            glyph.cluster = first;
            glyph.x = pixelsOf(pen);
            glyph.y = 0;
            const CFontSet::T_BITMAP* bitmap = fonts.bitmap(item.font, glyph.index);
            // With no bitmap for the glyph, the advance is 0, so the glyph is placed but the pen
            // does not move.
            glyph.advance = bitmap != NULL ? bitmap->advance : 0;
            // The advance is in whole pixels and the pen is in 26.6, so the pen stays a multiple
            // of 64 and pixelsOf is exact on this path.
            pen += glyph.advance * 64;
            placed.push_back(glyph);
        }
    }
}
#endif
} // namespace

#ifndef COMMANDER_HARFBUZZ
void Shape_utils::presentationForms(std::vector<Uint32>& codes,
                                    const std::vector<FriBidiCharType>& types,
                                    const std::vector<FriBidiLevel>& levels, CFontSet& fonts)
{
    const std::size_t count = codes.size();
    const FriBidiStrIndex length = static_cast<FriBidiStrIndex>(count);
    std::vector<FriBidiArabicProp> joining(count);
    // FriBidi works on copies, so levels is left untouched and codes changes only where a form is
    // accepted below.
    std::vector<FriBidiLevel> shapedLevels(levels);
    std::vector<Uint32> shaped(codes);
    fribidi_get_joining_types(codes.data(), length, joining.data());
    fribidi_join_arabic(types.data(), length, shapedLevels.data(), joining.data());
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, shapedLevels.data(), length,
                  joining.data(), shaped.data());
    for (std::size_t i = 0; i < count; ++i)
    {
        // A form replaces its character only when the font that fontFor picks for it has its
        // glyph. Otherwise the character keeps its nominal form.
        if (shaped[i] != codes[i] && fonts.hasGlyph(fonts.fontFor(shaped[i]), shaped[i]))
            codes[i] = shaped[i];
    }
}
#endif

void Shape_utils::shapeRuns(const std::vector<Uint32>& codes,
                            const std::vector<FriBidiCharType>& types,
                            const std::vector<Itemize_utils::T_ITEM>& items,
                            const std::vector<std::size_t>& order, CFontSet& fonts,
                            std::vector<T_PLACED>& placed)
{
    // order holds indices into items; the pen starts at 0 for each line.
    placed.clear();
    int pen = 0;
    for (const std::size_t at : order)
    {
#ifdef COMMANDER_HARFBUZZ
        (void)types;
        shapeRun(codes, items[at], fonts, pen, placed);
#else
        shapeRun(codes, types, items[at], fonts, pen, placed);
#endif
    }
}
