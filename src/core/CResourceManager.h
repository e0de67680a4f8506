#ifndef CRESOURCEMANAGER_H
#define CRESOURCEMANAGER_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <vector>

#include "CFontSet.h"

// Owns the images and the fonts for the whole run. Created on first use,
// which must come after the video mode and the font engine are up; releases
// everything only in sdlCleanup, before SDL shuts down.
class CResourceManager
{
public:
    enum T_SURFACE
    {
        T_SURFACE_BACKGROUND = 0,
        T_SURFACE_FILE,
        T_SURFACE_FOLDER,
        T_SURFACE_UP,
        T_SURFACE_CURSOR_FOCUS,
        T_SURFACE_CURSOR_NOFOCUS,
        T_SURFACE_NB
    };

    static CResourceManager* instance();

    // Borrowed pointers: the caller never frees them.
    SDL_Surface* getSurface(const T_SURFACE surface) const;
    TTF_Font* getFont() const;
    // The main font's fallback fonts, the main font first.
    CFontSet* getFontSet();

    // The fonts for the characters the main font lacks, in the order they
    // are looked in, with their sizes.
    static const std::vector<CFontSet::T_FONT>& fallbackFonts();

    // Frees the surfaces and closes the fonts; a second call does nothing.
    void sdlCleanup();

private:
    CResourceManager();
    CResourceManager(const CResourceManager&);
    CResourceManager& operator=(const CResourceManager&);

    SDL_Surface* m_surfaces[T_SURFACE_NB];
    TTF_Font* m_font;
    CFontSet m_fontSet;
};

#endif
