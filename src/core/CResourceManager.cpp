#include "CResourceManager.h"

#include "CTextCache.h"
#include "Globals.h"
#include "SDL_utils.h"

CResourceManager* CResourceManager::instance()
{
    static CResourceManager manager;
    return &manager;
}

CResourceManager::CResourceManager() : m_font(NULL)
{
    m_surfaces[T_SURFACE_BACKGROUND] = SDL_utils::loadImage("res/background.png");
    m_surfaces[T_SURFACE_FILE] = SDL_utils::loadImage("res/file.png");
    m_surfaces[T_SURFACE_FOLDER] = SDL_utils::loadImage("res/folder.png");
    m_surfaces[T_SURFACE_UP] = SDL_utils::loadImage("res/up.png");
    const SDL_PixelFormat* format = Globals::g_screen->format;
    m_surfaces[T_SURFACE_CURSOR_FOCUS] =
        SDL_utils::createImage(159, 15, SDL_MapRGB(format, 232, 152, 80));
    m_surfaces[T_SURFACE_CURSOR_NOFOCUS] =
        SDL_utils::createImage(159, 15, SDL_MapRGB(format, 232, 201, 173));
    m_font = SDL_utils::loadFont("res/wy_scorpio.ttf", 10);
}

SDL_Surface* CResourceManager::getSurface(const T_SURFACE surface) const
{
    return m_surfaces[surface];
}

TTF_Font* CResourceManager::getFont() const
{
    return m_font;
}

void CResourceManager::sdlCleanup()
{
    // Kept texts are rendered with the font and go before it.
    CTextCache::instance()->clear();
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
