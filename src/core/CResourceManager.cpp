#include "CResourceManager.h"

#include "CTextCache.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "Screen.h"

CResourceManager* CResourceManager::instance()
{
    static CResourceManager manager;
    return &manager;
}

namespace
{
const char* const kFontPath = "res/wy_scorpio.ttf";
const int kFontSize = 10;

std::vector<CFontSet::T_FONT> allFonts()
{
    std::vector<CFontSet::T_FONT> fonts(1, CFontSet::T_FONT{kFontPath, kFontSize});
    const std::vector<CFontSet::T_FONT>& fallbacks = CResourceManager::fallbackFonts();
    fonts.insert(fonts.end(), fallbacks.begin(), fallbacks.end());
    return fonts;
}
} // namespace

const std::vector<CFontSet::T_FONT>& CResourceManager::fallbackFonts()
{
    // Each size puts the font's glyphs on the main font's baseline within
    // its 13 rows.
    static const std::vector<CFontSet::T_FONT> fonts = {
        // Chinese, Japanese and Korean.
        {"res/DroidSansFallback.ttf", 12},
        {"res/NotoSansThai-Regular.ttf", 9},
        {"res/NotoSansDevanagari-Regular.ttf", 10},
        // Symbols and emoji, in black and white.
        {"res/Symbola_hint.ttf", 10},
    };
    return fonts;
}

CResourceManager::CResourceManager() : m_font(NULL), m_fontSet(allFonts())
{
    m_surfaces[T_SURFACE_BACKGROUND] = SDL_utils::loadImage("res/background.png");
    m_surfaces[T_SURFACE_FILE] = SDL_utils::loadImage("res/file.png");
    m_surfaces[T_SURFACE_FOLDER] = SDL_utils::loadImage("res/folder.png");
    m_surfaces[T_SURFACE_UP] = SDL_utils::loadImage("res/up.png");
    const SDL_PixelFormat* format = Globals::g_screen->format;
    m_surfaces[T_SURFACE_CURSOR_FOCUS] = SDL_utils::createImage(
        Screen::kPanelBarWidth, Screen::kRowHeight, Screen::map(format, Screen::kBarFocus));
    m_surfaces[T_SURFACE_CURSOR_NOFOCUS] = SDL_utils::createImage(
        Screen::kPanelBarWidth, Screen::kRowHeight, Screen::map(format, Screen::kBarNoFocus));
    m_font = SDL_utils::loadFont(kFontPath, kFontSize);
    // The fallback fonts open when a text first needs one.
    if (m_font != NULL)
        CTextCache::instance()->setFontSet(m_font, &m_fontSet);

    // SDL encodes the runs of an image with a colour key when it is first
    // blitted to a surface, the background's costing more than a whole
    // frame: each image is blitted once here, one pixel of it, to the screen
    // it is drawn on, and that pixel is put back.
    SDL_Surface* screen = Globals::g_screen;
    for (int i = T_SURFACE_BACKGROUND; i <= T_SURFACE_UP; ++i)
    {
        if (m_surfaces[i] == NULL || screen == NULL)
            continue;
        SDL_Rect pixel = {0, 0, 1, 1};
        SDL_Surface* saved = SDL_utils::createImage(1, 1, 0);
        if (saved == NULL)
            continue;
        SDL_BlitSurface(screen, &pixel, saved, NULL);
        SDL_Rect at = pixel;
        SDL_BlitSurface(m_surfaces[i], &pixel, screen, &at);
        at = pixel;
        SDL_BlitSurface(saved, NULL, screen, &at);
        SDL_FreeSurface(saved);
    }
}

SDL_Surface* CResourceManager::getSurface(const T_SURFACE surface) const
{
    return m_surfaces[surface];
}

TTF_Font* CResourceManager::getFont() const
{
    return m_font;
}

CFontSet* CResourceManager::getFontSet()
{
    return &m_fontSet;
}

void CResourceManager::sdlCleanup()
{
    // Kept texts are rendered with the fonts and go before them.
    CTextCache::instance()->setFontSet(NULL, NULL);
    m_fontSet.close();
    for (int i = 0; i < T_SURFACE_NB; ++i)
    {
        if (m_surfaces[i] != NULL)
        {
            SDL_FreeSurface(m_surfaces[i]);
            m_surfaces[i] = NULL;
        }
    }
    if (m_font != NULL)
    {
        TTF_CloseFont(m_font);
        m_font = NULL;
    }
}

// The helpers that draw with the resources or free them.

void SDL_utils::drawPleaseWait()
{
    SDL_Surface* text = SDL_utils::renderText(CResourceManager::instance()->getFont(),
                                              "Please wait...", Globals::g_colorTextNormal);
    if (text == NULL)
        return;
    // A 2-pixel frame around a white body, the text 10 pixels from its left
    // edge and centred on the screen.
    SDL_Rect rect;
    rect.x = (Screen::kWidth - 20 - text->w) / 2;
    rect.y = (Screen::kHeight - 9 - text->h) / 2;
    rect.w = text->w + 20;
    rect.h = text->h + 9;
    const SDL_PixelFormat* format = Globals::g_screen->format;
    SDL_FillRect(Globals::g_screen, &rect, Screen::map(format, Screen::kFrame));
    rect.x += 2;
    rect.y += 2;
    rect.w -= 4;
    rect.h -= 4;
    SDL_FillRect(Globals::g_screen, &rect, Screen::map(format, Screen::kBody));
    SDL_utils::applySurface((Screen::kWidth - text->w) / 2, (Screen::kHeight - text->h) / 2, text,
                            Globals::g_screen);
    SDL_FreeSurface(text);
}

void SDL_utils::pleaseWait()
{
    SDL_utils::drawPleaseWait();
    SDL_Flip(Globals::g_screen);
    SDL_Flip(Globals::g_screen);
}

void SDL_utils::hastalavista()
{
    CResourceManager::instance()->sdlCleanup();
    TTF_Quit();
    SDL_Quit();
}
