#ifndef COMMANDER_SDL_TTF_H
#define COMMANDER_SDL_TTF_H

// The part of SDL_ttf 2.0's interface that the program uses, for the device
// build (COMMANDER_OWN_TTF), which has no SDL_ttf: fonts are CTtfFont,
// texts are laid out by TtfText_utils, with SDL_ttf's results.
#include <SDL.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct TTF_Font TTF_Font;

#define TTF_HINTING_NORMAL 0
#define TTF_HINTING_LIGHT 1
#define TTF_HINTING_MONO 2
#define TTF_HINTING_NONE 3

#define TTF_SetError SDL_SetError
#define TTF_GetError SDL_GetError

    // Starts and stops the font engine, counting the starts; 0 or -1.
    int TTF_Init(void);
    void TTF_Quit(void);
    int TTF_WasInit(void);

    TTF_Font* TTF_OpenFont(const char* file, int ptsize);
    TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize);
    void TTF_CloseFont(TTF_Font* font);

    int TTF_GetFontHinting(const TTF_Font* font);
    void TTF_SetFontHinting(TTF_Font* font, int hinting);
    int TTF_GetFontKerning(const TTF_Font* font);
    void TTF_SetFontKerning(TTF_Font* font, int allowed);

    int TTF_FontHeight(const TTF_Font* font);
    int TTF_FontAscent(const TTF_Font* font);
    int TTF_FontDescent(const TTF_Font* font);
    int TTF_FontLineSkip(const TTF_Font* font);

    // The glyph index of a character, 0 when the font lacks it.
    int TTF_GlyphIsProvided(const TTF_Font* font, Uint16 ch);
    int TTF_GlyphMetrics(TTF_Font* font, Uint16 ch, int* minx, int* maxx, int* miny, int* maxy,
                         int* advance);
    // Kerning between two glyph indices.
    int TTF_GetFontKerningSize(TTF_Font* font, int prev_index, int index);

    int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h);
    SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg);
    SDL_Surface* TTF_RenderGlyph_Solid(TTF_Font* font, Uint16 ch, SDL_Color fg);

#ifdef __cplusplus
}
#endif

#endif
