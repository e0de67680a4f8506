// Shapes a text with HarfBuzz and FreeType and draws its glyphs on an SDL
// screen, then prints what it did: the glyphs (index, cluster, advance and
// offsets), a checksum of each glyph's bitmap and one of the whole screen.
// Built for the desktop and for the device (tools/test_device_toolchain.sh),
// the two must print the same: the device shapes and draws like the desktop.
//
//   shaping_probe FONT SIZE TEXT
#include <SDL.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace
{
// One FNV-1a step over a run of bytes: each byte is xored in, then the hash is multiplied by the
// 32-bit FNV prime; 2166136261 below is its offset basis.
std::uint32_t fnv(std::uint32_t hash, const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: shaping_probe FONT SIZE TEXT\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    // One message covers all three steps; a width of 0 tells FreeType to use the height for it
    // too.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, std::atoi(argv[2])) != 0)
    {
        std::fprintf(stderr, "shaping_probe: cannot open %s\n", argv[1]);
        return 1;
    }
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    // Length -1 reads argv[3] up to its NUL, and each glyph's cluster is then a byte offset into
    // that text.
    hb_buffer_add_utf8(buffer, argv[3], -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, NULL, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "shaping_probe: %s\n", SDL_GetError());
        return 1;
    }
    // The pixel writes and the screen hash treat each pixel as two bytes, so they rely on this
    // 16-bit depth.
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    if (screen == NULL)
    {
        std::fprintf(stderr, "shaping_probe: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 0, 64));
    const Uint16 ink = static_cast<Uint16>(SDL_MapRGB(screen->format, 255, 255, 255));
    std::printf("%u glyphs\n", count);
    // The pen and HarfBuzz advances are in 64ths of a pixel; the pen starts 16 pixels in, and the
    // baseline is 100 rows down.
    long penX = 16 * 64;
    const long baseline = 100;
    for (unsigned i = 0; i < count; ++i)
    {
        // After shaping, codepoint holds a glyph index; hinting targets one-bit output, the same
        // mode the bitmap is rendered in.
        if (FT_Load_Glyph(face, infos[i].codepoint, FT_LOAD_TARGET_MONO) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
            return 1;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        std::uint32_t hash = 2166136261u;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            hash = fnv(hash, bitmap.buffer + row * bitmap.pitch, (bitmap.width + 7) / 8);
        std::printf("glyph %u cluster %u advance %d offset %d,%d bitmap %ux%u %08x\n",
                    infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                    positions[i].x_offset, positions[i].y_offset, bitmap.width, bitmap.rows,
                    static_cast<unsigned>(hash));
        // The glyph's pixels on the screen, at its shaped place.
        const long left = (penX + positions[i].x_offset) / 64 + face->glyph->bitmap_left;
        // HarfBuzz y offsets point up and screen rows point down, hence the minus; with no offset
        // and a bitmap_top of 12, the top row is row 88.
        const long top = baseline - positions[i].y_offset / 64 - face->glyph->bitmap_top;
        SDL_LockSurface(screen);
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column)
            {
                const long x = left + column, y = top + row;
                if (x < 0 || y < 0 || x >= screen->w || y >= screen->h)
                    continue;
                // One bit per pixel, leftmost in the high bit: column 10 reads byte 1 under mask
                // 0x20.
                if (bitmap.buffer[row * bitmap.pitch + column / 8] & (0x80 >> (column % 8)))
                    reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) +
                                              y * screen->pitch)[x] = ink;
            }
        SDL_UnlockSurface(screen);
        // The advance is added in 64ths, so fractions carry from glyph to glyph; only left and top
        // drop them.
        penX += positions[i].x_advance;
    }
    std::uint32_t hash = 2166136261u;
    long inked = 0;
    for (int y = 0; y < screen->h; ++y)
    {
        const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<Uint8*>(screen->pixels) +
                                                            y * screen->pitch);
        // Rows are hashed over w * 2 bytes, leaving out pitch padding, and a pixel counts as inked
        // only if it equals the white value exactly.
        hash = fnv(hash, reinterpret_cast<const unsigned char*>(row), screen->w * 2);
        for (int x = 0; x < screen->w; ++x)
            inked += row[x] == ink;
    }
    std::printf("screen %dx%dx%d, %ld pixels inked, %08x\n", screen->w, screen->h,
                screen->format->BitsPerPixel, inked, static_cast<unsigned>(hash));
    SDL_Quit();
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    FT_Done_FreeType(library);
    return 0;
}
