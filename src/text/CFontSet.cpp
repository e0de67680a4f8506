/*
 * Holds the fonts of a set as slots that open lazily through one FreeType library, made when the
 * first face is asked for. It also caches the font chosen for each character and every rendered
 * glyph, whose pixel bytes all live in one shared vector. A pointer from bitmap() stays valid
 * until trimBitmaps or close clears the cache. close frees faces, HarfBuzz fonts and the library
 * and resets the slots, so the fonts open again when next asked for.
 */
#include "CFontSet.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "Glyph_utils.h"

#include FT_OUTLINE_H

#ifdef COMMANDER_HARFBUZZ
#include <hb-ft.h>
#endif

namespace
{
// Glyphs kept; more are dropped all at once before the next text is laid out.
const std::size_t kMaxBitmaps = 4096;
} // namespace

// The same flags go to glyph loading here and to the HarfBuzz fonts, so both see the same hinted
// advances.
const FT_Int32 CFontSet::kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

CFontSet::CFontSet(const std::vector<T_FONT>& fonts) : m_library(NULL), m_libraryTried(false)
{
    for (const T_FONT& font : fonts)
    {
        T_SLOT slot;
        slot.font = font;
        slot.tried = false;
        slot.face = NULL;
#ifdef COMMANDER_HARFBUZZ
        slot.shaper = NULL;
#endif
        m_slots.push_back(slot);
    }
}

CFontSet::~CFontSet()
{
    close();
}

std::size_t CFontSet::getNbFonts() const
{
    return m_slots.size();
}

const CFontSet::T_FONT& CFontSet::getFont(const std::size_t font) const
{
    return m_slots[font].font;
}

bool CFontSet::isOpen(const std::size_t font) const
{
    return font < m_slots.size() && m_slots[font].tried;
}

FT_Face CFontSet::face(const std::size_t font)
{
    if (font >= m_slots.size())
        return NULL;
    T_SLOT& slot = m_slots[font];
    // tried is set before opening, so a font that failed returns null at once and is not tried
    // again until close.
    if (slot.tried)
        return slot.face;
    slot.tried = true;
    if (!m_libraryTried)
    {
        m_libraryTried = true;
        // On failure the library stays null, and every face asked for later returns null.
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = NULL;
    }
    if (m_library == NULL)
        return NULL;
    FT_Face face = NULL;
    if (FT_New_Face(m_library, slot.font.path.c_str(), 0, &face) != 0)
    {
        std::cerr << "CFontSet::face: Couldn't open " << slot.font.path << std::endl;
        return NULL;
    }
    // FreeType sizes are in 64ths of a point, and a resolution of 0 means 72 dots per inch: size
    // 12 gives 768, that is 12 pixels per em.
    if (FT_Set_Char_Size(face, 0, slot.font.size * 64, 0, 0) != 0)
    {
        std::cerr << "CFontSet::face: Couldn't set the size of " << slot.font.path << std::endl;
        // The face is freed; the slot stays tried with a null face.
        FT_Done_Face(face);
        return NULL;
    }
    slot.face = face;
    return face;
}

#ifdef COMMANDER_HARFBUZZ
hb_font_t* CFontSet::shaper(const std::size_t font)
{
    FT_Face ft = face(font);
    if (ft == NULL)
        return NULL;
    T_SLOT& slot = m_slots[font];
    if (slot.shaper == NULL)
    {
        // Made once per slot and freed in close before its face.
        slot.shaper = hb_ft_font_create_referenced(ft);
        hb_ft_font_set_load_flags(slot.shaper, kLoadFlags);
    }
    return slot.shaper;
}
#endif

bool CFontSet::hasGlyph(const std::size_t font, const Uint32 code)
{
    FT_Face ft = face(font);
    return ft != NULL && FT_Get_Char_Index(ft, code) != 0;
}

std::size_t CFontSet::fontFor(const Uint32 code)
{
    const std::unordered_map<Uint32, std::size_t>::const_iterator found = m_chosen.find(code);
    if (found != m_chosen.end())
        return found->second;
    // 0 when no font has the character.
    std::size_t chosen = 0;
    for (std::size_t font = 0; font < m_slots.size(); ++font)
    {
        if (hasGlyph(font, code))
        {
            chosen = font;
            break;
        }
    }
    // Even the fallback to 0 is kept, so each character asks the fonts only once.
    m_chosen.emplace(code, chosen);
    return chosen;
}

const CFontSet::T_BITMAP* CFontSet::bitmap(const std::size_t font, const Uint32 index)
{
    // The font index is shifted 32 bits up, above the glyph index.
    const Uint64 key = (static_cast<Uint64>(font) << 32) | index;
    const std::unordered_map<Uint64, std::size_t>::const_iterator found = m_index.find(key);
    if (found != m_index.end())
        return &m_bitmaps[found->second];
    FT_Face ft = face(font);
    // A glyph that fails to load is not cached and is tried again on the next call.
    if (ft == NULL || FT_Load_Glyph(ft, index, kLoadFlags) != 0)
        return NULL;
    // The outline is kept: rendering replaces it with the bitmap.
    const FT_GlyphSlot glyph = ft->glyph;
    FT_Outline outline;
    const bool hasOutline = glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                            FT_Outline_New(m_library, glyph->outline.n_points,
                                           glyph->outline.n_contours, &outline) == 0;
    if (hasOutline)
        FT_Outline_Copy(&glyph->outline, &outline);
    // Rendered in monochrome mode; on failure nothing is cached and null is returned.
    const bool rendered = FT_Render_Glyph(glyph, FT_RENDER_MODE_MONO) == 0;
    Glyph_utils::T_PIXELS pixels;
    if (rendered)
    {
        pixels = Glyph_utils::fromBitmap(glyph->bitmap, glyph->bitmap_left, glyph->bitmap_top);
        if (hasOutline)
            Glyph_utils::restoreLostParts(m_library, outline, pixels);
    }
    // The outline copy is freed whether or not rendering succeeded.
    if (hasOutline)
        FT_Outline_Done(m_library, &outline);
    if (!rendered)
        return NULL;

    T_BITMAP result;
    result.left = pixels.left;
    result.top = pixels.top;
    result.width = pixels.width;
    result.rows = pixels.rows;
    // horiAdvance is in 64ths of a pixel, rounded up: 641 gives 11, 640 gives 10.
    result.advance = static_cast<int>((glyph->metrics.horiAdvance + 63) >> 6);
    // An offset, not a pointer, since m_pixels moves when it grows.
    result.pixels = m_pixels.size();
    result.inkFrom = result.width;
    result.inkTo = 0;
    m_pixels.insert(m_pixels.end(), pixels.on.begin(), pixels.on.end());
    for (int row = 0; row < result.rows; ++row)
    {
        for (int col = 0; col < result.width; ++col)
        {
            if (pixels.on[static_cast<std::size_t>(row) * result.width + col] != 0)
            {
                result.inkFrom = std::min(result.inkFrom, col);
                result.inkTo = std::max(result.inkTo, col + 1);
            }
        }
    }
    // A glyph with no pixel set gets inkFrom and inkTo both 0.
    if (result.inkFrom >= result.inkTo)
        result.inkFrom = result.inkTo = 0;
    // The index records its position in the deque; push_back on a deque leaves earlier elements in
    // place, so pointers handed out before stay valid.
    m_index.emplace(key, m_bitmaps.size());
    m_bitmaps.push_back(result);
    return &m_bitmaps.back();
}

const Uint8* CFontSet::pixels(const T_BITMAP& bitmap) const
{
    return m_pixels.data() + bitmap.pixels;
}

void CFontSet::trimBitmaps()
{
    // Below the limit nothing happens; at it, every glyph and all the pixel bytes go at once.
    if (m_bitmaps.size() < kMaxBitmaps)
        return;
    m_index.clear();
    m_bitmaps.clear();
    m_pixels.clear();
}

void CFontSet::close()
{
    // The cached choices and glyphs come from the faces, so they go with them.
    m_chosen.clear();
    m_index.clear();
    m_bitmaps.clear();
    m_pixels.clear();
    for (T_SLOT& slot : m_slots)
    {
#ifdef COMMANDER_HARFBUZZ
        if (slot.shaper != NULL)
            hb_font_destroy(slot.shaper);
        slot.shaper = NULL;
#endif
        if (slot.face != NULL)
            FT_Done_Face(slot.face);
        slot.face = NULL;
        slot.tried = false;
    }
    // The library is freed last, after every face made from it.
    if (m_library != NULL)
        FT_Done_FreeType(m_library);
    m_library = NULL;
    m_libraryTried = false;
}
