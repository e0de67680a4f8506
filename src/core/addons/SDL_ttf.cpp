/*
 * Implements the SDL_ttf calls the program makes on top of CTtfFont and TtfText_utils. Each
 * TTF_Font handle wraps and owns one CTtfFont: metric, hinting and kerning calls forward to it,
 * while sizing and rendering go through TtfText_utils. One FreeType library is shared by every
 * font and counted by TTF_Init and TTF_Quit. Fonts are opened with whatever library handle is
 * current, which is NULL before the first successful TTF_Init.
 */
#include "SDL_ttf.h"

#include "CTtfFont.h"
#include "TtfText_utils.h"

// A font of the interface is the program's CTtfFont.
struct TTF_Font
{
    // Owned by the handle: TTF_CloseFont deletes it before the wrapper.
    CTtfFont* font;
};

namespace
{
// The library shared by every font, live only while g_starts is above zero; g_starts counts
// successful TTF_Init calls not yet undone by TTF_Quit.
FT_Library g_library = NULL;
int g_starts = 0;
} // namespace

int TTF_Init(void)
{
    // Only the first start creates the library; a failure leaves the count at zero, so the next
    // TTF_Init tries again.
    if (g_starts == 0 && FT_Init_FreeType(&g_library) != 0)
    {
        g_library = NULL;
        SDL_SetError("Couldn't init FreeType engine");
        return -1;
    }
    ++g_starts;
    return 0;
}

void TTF_Quit(void)
{
    // A TTF_Quit at count zero does nothing; after two TTF_Init calls, only the second TTF_Quit
    // frees the library.
    if (g_starts > 0 && --g_starts == 0)
    {
        FT_Done_FreeType(g_library);
        g_library = NULL;
    }
}

int TTF_WasInit(void)
{
    return g_starts;
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize)
{
    SDL_RWops* stream = SDL_RWFromFile(file, "rb");
    // The stream is handed on with freesrc 1, so its closing is left to CTtfFont::open; a file
    // that cannot be opened yields NULL before any font is made.
    return stream != NULL ? TTF_OpenFontRW(stream, 1, ptsize) : NULL;
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize)
{
    CTtfFont* font = CTtfFont::open(g_library, src, freesrc != 0, ptsize);
    // A wrapper is made only around a font that opened.
    return font != NULL ? new TTF_Font{font} : NULL;
}

void TTF_CloseFont(TTF_Font* font)
{
    if (font == NULL)
        return;
    delete font->font;
    delete font;
}

int TTF_GetFontHinting(const TTF_Font* font)
{
    return font->font->hinting();
}

void TTF_SetFontHinting(TTF_Font* font, int hinting)
{
    // Any value other than the three named ones falls back to normal hinting.
    CTtfFont::T_HINTING value = CTtfFont::T_HINTING_NORMAL;
    if (hinting == TTF_HINTING_LIGHT)
        value = CTtfFont::T_HINTING_LIGHT;
    else if (hinting == TTF_HINTING_MONO)
        value = CTtfFont::T_HINTING_MONO;
    else if (hinting == TTF_HINTING_NONE)
        value = CTtfFont::T_HINTING_NONE;
    font->font->setHinting(value);
}

int TTF_GetFontKerning(const TTF_Font* font)
{
    return font->font->kerning() ? 1 : 0;
}

void TTF_SetFontKerning(TTF_Font* font, int allowed)
{
    font->font->setKerning(allowed != 0);
}

int TTF_FontHeight(const TTF_Font* font)
{
    return font->font->height();
}

int TTF_FontAscent(const TTF_Font* font)
{
    return font->font->ascent();
}

int TTF_FontDescent(const TTF_Font* font)
{
    return font->font->descent();
}

int TTF_FontLineSkip(const TTF_Font* font)
{
    return font->font->lineSkip();
}

int TTF_GlyphIsProvided(const TTF_Font* font, Uint16 ch)
{
    // Returns the index itself, so any nonzero result means the font has the character.
    return static_cast<int>(font->font->glyphIndex(ch));
}

int TTF_GlyphMetrics(TTF_Font* font, Uint16 ch, int* minx, int* maxx, int* miny, int* maxy,
                     int* advance)
{
    // No glyph gives -1 and writes nothing; each out pointer may be NULL to skip that metric.
    const CTtfFont::T_GLYPH* glyph = font->font->glyph(ch, false);
    if (glyph == NULL)
        return -1;
    if (minx != NULL)
        *minx = glyph->minx;
    if (maxx != NULL)
        *maxx = glyph->maxx;
    if (miny != NULL)
        *miny = glyph->miny;
    if (maxy != NULL)
        *maxy = glyph->maxy;
    if (advance != NULL)
        *advance = glyph->advance;
    return 0;
}

int TTF_GetFontKerningSize(TTF_Font* font, int prev_index, int index)
{
    return font->font->kerningSize(static_cast<FT_UInt>(prev_index), static_cast<FT_UInt>(index));
}

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h)
{
    int width = 0;
    int height = 0;
    if (text == NULL)
    {
        SDL_SetError("Passed a NULL pointer");
        return -1;
    }
    // w and h are written only on success, and either may be NULL.
    if (!TtfText_utils::size(*font->font, text, width, height))
        return -1;
    if (w != NULL)
        *w = width;
    if (h != NULL)
        *h = height;
    return 0;
}

SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg)
{
    if (text == NULL)
    {
        SDL_SetError("Passed a NULL pointer");
        return NULL;
    }
    // Only a NULL text is refused here; any other failure is reported by TtfText_utils.
    return TtfText_utils::renderSolid(*font->font, text, fg);
}

SDL_Surface* TTF_RenderGlyph_Solid(TTF_Font* font, Uint16 ch, SDL_Color fg)
{
    return TtfText_utils::renderGlyphSolid(*font->font, ch, fg);
}
