/*
 * Lays out a UTF-8 text, drawn with a set of fallback fonts, into an 8-bit image. shape fills
 * m_placed with glyphs in visual order. layout then calls measure, which finds the image's width,
 * origin and each cluster's columns, and then paint, which draws the clusters shown and reads
 * those results, so measure must come first. The work vectors are members so their storage is
 * reused from one text to the next.
 */
#include "CFallbackLayout.h"

#include <algorithm>

#include "Bidi_utils.h"
#include "CFontSet.h"
#include "Itemize_utils.h"
#include "Ttf_utils.h"
#include "Unicode_utils.h"

CFallbackLayout::CFallbackLayout() {}

const std::vector<Shape_utils::T_PLACED>& CFallbackLayout::placed() const
{
    return m_placed;
}

bool CFallbackLayout::shape(CFontSet& fonts, const std::string& text)
{
    // Cleared first so placed() is empty after a text with no character.
    m_placed.clear();
    Unicode_utils::decodeText(text, m_codes);
    if (m_codes.empty())
        return false;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiLevel> levels;
    Bidi_utils::embeddingLevels(m_codes, types, levels);
#ifndef COMMANDER_HARFBUZZ
    // Runs only in builds without COMMANDER_HARFBUZZ, and before fonts are chosen.
    Shape_utils::presentationForms(m_codes, types, levels, fonts);
#endif
    Itemize_utils::chooseFonts(m_codes, types, fonts, m_fonts);
    const std::vector<Itemize_utils::T_ITEM> items =
        Itemize_utils::itemize(m_codes, levels, m_fonts);
    // One level per item, so visualOrder returns the items' indices from left to right.
    std::vector<Uint8> itemLevels;
    for (const Itemize_utils::T_ITEM& item : items)
        itemLevels.push_back(item.level);
    Shape_utils::shapeRuns(m_codes, types, items, Bidi_utils::visualOrder(itemLevels), fonts,
                           m_placed);
    return true;
}

bool CFallbackLayout::layout(CFontSet& fonts, TTF_Font* font, const std::string& text,
                             const TextImage_utils::T_SHOW show, const int room, const int first,
                             TextImage_utils::T_IMAGE& image)
{
    TextImage_utils::reset(image);
    // The cache is trimmed here, between texts, so the bitmap pointers measure and paint take
    // during this call stay valid.
    fonts.trimBitmaps();
    if (!shape(fonts, text))
        return false;
    // The main font's height, so every text gets the same image height whatever fallback fonts it
    // uses.
    image.h = TTF_FontHeight(font);
    if (!measure(fonts, image))
        return false;
    paint(fonts, TTF_FontAscent(font), show, room, first, image);
    return true;
}

bool CFallbackLayout::measure(CFontSet& fonts, TextImage_utils::T_IMAGE& image)
{
    // Bounds: the pen's course and every glyph's pixels.
    int left = 0;
    // Both bounds start at the pen's origin, so the image always includes it. Example: a first
    // glyph at x 0 with bitmap->left -2 gives left -2 and so shift and origin 2.
    int right = 0;
    for (const Shape_utils::T_PLACED& placed : m_placed)
    {
        right = std::max(right, placed.x + placed.advance);
        const CFontSet::T_BITMAP* bitmap = fonts.bitmap(placed.font, placed.index);
        if (bitmap == NULL || bitmap->width == 0)
            continue;
        left = std::min(left, placed.x + bitmap->left);
        right = std::max(right, placed.x + bitmap->left + bitmap->width);
    }
    const int shift = -left;
    image.w = right - left;
    image.origin = shift;
    // Where the pen stops after the last glyph, before shifting.
    image.advance = m_placed.empty() ? 0 : m_placed.back().x + m_placed.back().advance;
    // Fails for an empty image, one too wide for a surface or one of no height.
    if (image.w <= 0 || image.w > Ttf_utils::kMaxSurfaceWidth || image.h <= 0)
        return false;

    // Columns of each cluster, from its pixels (from its pen's course when
    // it has none), on the image.
    const std::size_t count = m_codes.size();
    // A cluster that no glyph reaches keeps from above to.
    m_from.assign(count, image.w);
    m_to.assign(count, 0);
    std::vector<bool> inked(count, false);
    for (const Shape_utils::T_PLACED& placed : m_placed)
    {
        // Clamped so that a cluster index past the last character cannot index beyond m_from and
        // m_to.
        const std::size_t c = std::min(placed.cluster, count - 1);
        const CFontSet::T_BITMAP* bitmap = fonts.bitmap(placed.font, placed.index);
        if (bitmap != NULL && bitmap->inkFrom < bitmap->inkTo)
        {
            const int x = shift + placed.x + bitmap->left;
            // The first inked glyph of a cluster drops the columns that earlier inkless glyphs of
            // it gave from their pen course, so ink decides once there is any.
            if (!inked[c])
            {
                m_from[c] = image.w;
                m_to[c] = 0;
            }
            inked[c] = true;
            m_from[c] = std::min(m_from[c], x + bitmap->inkFrom);
            m_to[c] = std::max(m_to[c], x + bitmap->inkTo);
        }
        else if (!inked[c])
        {
            m_from[c] = std::min(m_from[c], shift + placed.x);
            m_to[c] = std::max(m_to[c], shift + placed.x + placed.advance);
        }
    }
    return true;
}

void CFallbackLayout::paint(CFontSet& fonts, const int baseline, const TextImage_utils::T_SHOW show,
                            const int room, const int first, TextImage_utils::T_IMAGE& image)
{
    const std::size_t count = m_codes.size();
    // START shows clusters that end within room columns from the left, END those that start within
    // the last room columns, and WINDOW those lying wholly within first to first + room. A room of
    // 0 or less shows all for START and END. Example: w 100, room 40, END shows clusters with
    // m_from at least 60.
    const auto shown = [&](const std::size_t c) {
        switch (show)
        {
        case TextImage_utils::T_SHOW_START:
            return room <= 0 || m_to[c] <= room;
        case TextImage_utils::T_SHOW_END:
            return room <= 0 || image.w <= room || m_from[c] >= image.w - room;
        case TextImage_utils::T_SHOW_WINDOW:
            return m_from[c] >= first && m_to[c] <= first + room;
        default:
            return true;
        }
    };
    // Rows start at multiples of 4 bytes: w 10 gives pitch 12.
    const int pitch = (image.w + 3) & ~3;
    m_canvas.assign(static_cast<std::size_t>(pitch) * image.h, 0);
    // Start crossed, so if nothing is drawn top stays above bottom.
    int top = image.h;
    int bottom = 0;
    for (const Shape_utils::T_PLACED& placed : m_placed)
    {
        if (!shown(std::min(placed.cluster, count - 1)))
            continue;
        const CFontSet::T_BITMAP* bitmap = fonts.bitmap(placed.font, placed.index);
        if (bitmap == NULL)
            continue;
        const Uint8* pixels = fonts.pixels(*bitmap);
        const int x = image.origin + placed.x + bitmap->left;
        // placed.y raises the glyph. Example: baseline 12, top 9, y 0 puts its first row at row 3.
        const int y = baseline - bitmap->top - placed.y;
        // The rows and columns that fall outside the image are skipped, so a glyph can hang off
        // either edge.
        const int firstRow = std::max(0, -y);
        const int lastRow = std::min(bitmap->rows, image.h - y);
        const int firstCol = std::max(0, -x);
        const int lastCol = std::min(bitmap->width, image.w - x);
        for (int row = firstRow; row < lastRow; ++row)
        {
            Uint8* at = &m_canvas[static_cast<std::size_t>(y + row) * pitch + x];
            const Uint8* source = pixels + static_cast<std::size_t>(row) * bitmap->width;
            for (int col = firstCol; col < lastCol; ++col)
                at[col] |= source[col];
        }
        // Only a glyph that left pixels on the image widens the band of rows.
        if (firstRow < lastRow && firstCol < lastCol)
        {
            top = std::min(top, y + firstRow);
            bottom = std::max(bottom, y + lastRow);
        }
    }
    TextImage_utils::buildRuns(image, m_canvas, pitch, top, bottom, m_placed.size());
}
