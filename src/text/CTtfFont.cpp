/*
 * Reads a scalable font through FreeType from an SDL stream and works out the metrics and
 * one-byte-per-pixel glyph bitmaps that SDL_ttf 2.0 would. open wraps the stream in an
 * FT_StreamRec whose read callback seeks relative to the stream's starting position. It then opens
 * the face, picks its character map, sets the size and derives ascent, descent, height and line
 * skip. glyph picks a slot (one for each code below 256, one shared by all others), and load fills
 * in its index, metrics and pixels only as they are first needed, until forgetGlyphs resets the
 * slots at construction and on every hinting change.
 */
#include "CTtfFont.h"

#include <cstdlib>

namespace
{
// Scaled values are in 64ths of a pixel: whole pixels rounded down or up.
int floorPixels(const FT_Pos value)
{
    // Clearing the low six bits rounds toward minus infinity, and the division is then exact: 130
    // gives 128, so 2, and -65 gives -128, so -2.
    return static_cast<int>((value & -64) / 64);
}

int ceilPixels(const FT_Pos value)
{
    // Adding 63 first rounds up: 65 gives 128, so 2; 64 stays 1; -65 gives -2 then -64, so -1.
    return static_cast<int>(((value + 63) & -64) / 64);
}

// FreeType reads the font from the stream at an offset from where the
// stream was when the font was opened (kept in the record's pathname).
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                         unsigned long count)
{
    SDL_RWops* source = static_cast<SDL_RWops*>(stream->descriptor.pointer);
    // Offset 0 is the stream position saved at open, so a font that starts partway into a stream
    // is read from its own first byte.
    SDL_RWseek(source, static_cast<int>(stream->pathname.value + offset), RW_SEEK_SET);
    // A read of nothing is a seek, which FreeType takes for done on 0.
    if (count == 0)
        return 0;
    const int read = SDL_RWread(source, buffer, 1, static_cast<int>(count));
    // With objects of one byte SDL_RWread counts bytes; its negative error result is reported to
    // FreeType as nothing read.
    return read > 0 ? static_cast<unsigned long>(read) : 0;
}

// The first Unicode or symbol character map of the face in its own order,
// as SDL_ttf takes it; FreeType's own choice may be another of them.
void selectCharMap(FT_Face face)
{
    for (int i = 0; i < face->num_charmaps; ++i)
    {
        const FT_CharMap map = face->charmaps[i];
        // Platform 3 with encoding 1 or 0 is a Windows Unicode or symbol map, 2 with 1 is ISO
        // 10646, and platform 0 is Unicode.
        const bool windows =
            map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0);
        const bool iso = map->platform_id == 2 && map->encoding_id == 1;
        if (windows || iso || map->platform_id == 0)
        {
            // When it fails the default map stays.
            FT_Set_Charmap(face, map);
            return;
        }
    }
}
} // namespace

CTtfFont::CTtfFont(FT_Face face, FT_StreamRec* ftStream, SDL_RWops* stream, const bool closeStream)
    : m_face(face), m_stream(stream), m_closeStream(closeStream), m_ftStream(ftStream), m_ascent(0),
      m_descent(0), m_height(0), m_lineSkip(0), m_kerning(true), m_hinting(T_HINTING_NORMAL),
      m_low(256)
{
    forgetGlyphs();
}

CTtfFont* CTtfFont::open(FT_Library library, SDL_RWops* stream, const bool closeStream,
                         const int points)
{
    if (stream == NULL)
    {
        SDL_SetError("Passed a NULL font source");
        return NULL;
    }
    FT_StreamRec* record = new FT_StreamRec();
    // The font spans from the current position to the stream's end; the stream is put back at that
    // position before FreeType reads it.
    const int start = SDL_RWtell(stream);
    record->descriptor.pointer = stream;
    record->pathname.value = start;
    record->read = readStream;
    record->size = static_cast<unsigned long>(SDL_RWseek(stream, 0, RW_SEEK_END) - start);
    SDL_RWseek(stream, start, RW_SEEK_SET);

    FT_Open_Args args = FT_Open_Args();
    args.flags = FT_OPEN_STREAM;
    args.stream = record;
    FT_Face face = NULL;
    const char* error = NULL;
    // The checks run in order and the first failure's message is the one set; later steps are
    // skipped.
    if (library == NULL)
        error = "Library not initialized";
    else if (FT_Open_Face(library, &args, 0, &face) != 0)
        error = "Couldn't load font file";
    else if (!FT_IS_SCALABLE(face))
        error = "Couldn't use a font without outlines";
    else if (FT_Set_Char_Size(face, 0, points * 64, 0, 0) != 0)
        error = "Couldn't set font size";
    if (error != NULL)
    {
        SDL_SetError("%s", error);
        if (face != NULL)
            FT_Done_Face(face);
        // The record goes only after the face is done, since FreeType reads through it until then.
        delete record;
        if (closeStream)
            SDL_RWclose(stream);
        return NULL;
    }
    selectCharMap(face);

    CTtfFont* font = new CTtfFont(face, record, stream, closeStream);
    const FT_Fixed scale = face->size->metrics.y_scale;
    font->m_ascent = ceilPixels(FT_MulFix(face->ascender, scale));
    font->m_descent = ceilPixels(FT_MulFix(face->descender, scale));
    // Ascent 13 and descent -3 give a height of 17: the extra row is the baseline's.
    font->m_height = font->m_ascent - font->m_descent + 1;
    font->m_lineSkip = ceilPixels(FT_MulFix(face->height, scale));
    return font;
}

CTtfFont::~CTtfFont()
{
    FT_Done_Face(m_face);
    delete m_ftStream;
    if (m_closeStream)
        SDL_RWclose(m_stream);
}

int CTtfFont::ascent() const
{
    return m_ascent;
}

int CTtfFont::descent() const
{
    return m_descent;
}

int CTtfFont::height() const
{
    return m_height;
}

int CTtfFont::lineSkip() const
{
    return m_lineSkip;
}

bool CTtfFont::kerning() const
{
    return m_kerning;
}

void CTtfFont::setKerning(const bool kerning)
{
    m_kerning = kerning;
}

CTtfFont::T_HINTING CTtfFont::hinting() const
{
    return m_hinting;
}

void CTtfFont::setHinting(const T_HINTING hinting)
{
    m_hinting = hinting;
    forgetGlyphs();
}

FT_UInt CTtfFont::glyphIndex(const Uint16 code) const
{
    return FT_Get_Char_Index(m_face, code);
}

int CTtfFont::kerningSize(const FT_UInt previous, const FT_UInt index) const
{
    // FreeType gives no kerning (0) when it cannot tell.
    FT_Vector delta;
    FT_Get_Kerning(m_face, previous, index, FT_KERNING_DEFAULT, &delta);
    // The shift floors, so a kerning of -65/64 pixel gives -2.
    return static_cast<int>(delta.x >> 6);
}

const CTtfFont::T_GLYPH* CTtfFont::glyph(const Uint16 code, const bool pixels)
{
    T_SLOT* slot = &m_other;
    // Codes of 256 or more share one slot, cleared whenever its code changes, so alternating
    // between two such codes reloads each every time.
    if (code < 256)
    {
        slot = &m_low[code];
    }
    else if (m_other.code != code)
    {
        m_other = T_SLOT();
        m_other.code = code;
    }
    // FreeType is reached only for what the slot lacks: metrics always, pixels only when asked.
    if (!slot->hasMetrics || (pixels && !slot->hasPixels))
    {
        if (!load(*slot, pixels))
            return NULL;
    }
    return &slot->glyph;
}

bool CTtfFont::load(T_SLOT& slot, const bool pixels)
{
    T_GLYPH& glyph = slot.glyph;
    if (!slot.hasIndex)
    {
        glyph.index = FT_Get_Char_Index(m_face, slot.code);
        slot.hasIndex = true;
    }
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (m_hinting == T_HINTING_LIGHT)
        flags |= FT_LOAD_TARGET_LIGHT;
    else if (m_hinting == T_HINTING_MONO)
        flags |= FT_LOAD_TARGET_MONO;
    else if (m_hinting == T_HINTING_NONE)
        flags |= FT_LOAD_NO_HINTING;
    FT_Error error = FT_Load_Glyph(m_face, glyph.index, flags);
    // Metrics come from the first successful load only; a later load for the pixels loads the
    // glyph again but leaves them.
    if (error == 0 && !slot.hasMetrics)
    {
        keepMetrics(glyph);
        slot.hasMetrics = true;
    }
    if (error == 0 && pixels && !slot.hasPixels)
    {
        error = FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_MONO);
        if (error == 0)
        {
            keepPixels(m_face->glyph->bitmap, glyph);
            slot.hasPixels = true;
        }
    }
    if (error != 0)
    {
        SDL_SetError("Couldn't find glyph %u: FreeType error %d", slot.code, error);
        return false;
    }
    return true;
}

void CTtfFont::keepMetrics(T_GLYPH& glyph) const
{
    const FT_Glyph_Metrics& metrics = m_face->glyph->metrics;
    glyph.minx = floorPixels(metrics.horiBearingX);
    glyph.maxx = glyph.minx + ceilPixels(metrics.width);
    glyph.maxy = floorPixels(metrics.horiBearingY);
    glyph.miny = glyph.maxy - ceilPixels(metrics.height);
    // Rows from the line's top to the glyph's top: ascent 13 and maxy 9 give 4.
    glyph.yoffset = m_ascent - glyph.maxy;
    glyph.advance = ceilPixels(metrics.horiAdvance);
}

void CTtfFont::keepPixels(const FT_Bitmap& bitmap, T_GLYPH& glyph)
{
    // Pixels per byte of FreeType's rows, and the lowest value of a pixel
    // that is drawn: bitmaps of grey levels (a font's own bitmaps) are cut
    // at half their scale.
    int perByte = 0;
    int bits = 0;
    switch (bitmap.pixel_mode)
    {
    case FT_PIXEL_MODE_MONO:
        perByte = 8;
        bits = 1;
        break;
    case FT_PIXEL_MODE_GRAY2:
        perByte = 4;
        bits = 2;
        break;
    case FT_PIXEL_MODE_GRAY4:
        perByte = 2;
        bits = 4;
        break;
    case FT_PIXEL_MODE_GRAY:
        perByte = 1;
        bits = 8;
        break;
    default:
        // Colour bitmaps are not drawn.
        break;
    }
    // Only the pitch's magnitude is used, and rows are read forward from the buffer's start.
    const int sourcePitch = std::abs(bitmap.pitch);
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    // Pitch counts pixels: a mono row of 2 bytes gives 16, so a 10-pixel glyph has 6 zero bytes
    // after each row.
    glyph.pitch = sourcePitch * perByte;
    glyph.pixels.assign(static_cast<std::size_t>(glyph.pitch) * glyph.rows, 0);
    // A pixel mode not handled above leaves every pixel 0.
    if (perByte == 0)
        return;
    const int mask = (1 << bits) - 1;
    const int half = 1 << (bits - 1);
    for (int row = 0; row < glyph.rows; ++row)
    {
        const unsigned char* from = bitmap.buffer + static_cast<std::size_t>(row) * sourcePitch;
        Uint8* to = &glyph.pixels[static_cast<std::size_t>(row) * glyph.pitch];
        for (int x = 0; x < glyph.width; ++x)
        {
            // Pixels sit from the byte's top bits down: for mono, x 10 reads byte 1 shifted by 5;
            // for GRAY4, x 3 reads byte 1's low nibble.
            const int shift = 8 - bits * (x % perByte + 1);
            const int value = (from[x / perByte] >> shift) & mask;
            // Half the scale decides: any set mono bit is drawn, an 8-bit grey only from 128.
            to[x] = value >= half ? 1 : 0;
        }
    }
}

void CTtfFont::forgetGlyphs()
{
    for (std::size_t code = 0; code < m_low.size(); ++code)
    {
        m_low[code] = T_SLOT();
        m_low[code].code = static_cast<Uint16>(code);
    }
    // Its code (0) is never that of a character above 255.
    m_other = T_SLOT();
}
