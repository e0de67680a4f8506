#ifndef GLOBALS_H
#define GLOBALS_H

#include <SDL.h>
#include <vector>

class CWindow;

// The few objects that every part of the program reaches directly.
namespace Globals
{
// The video surface; set once at start-up, every window draws on it.
extern SDL_Surface* g_screen;

// The window stack, bottom window first. Changed only by CWindow's
// constructor and destructor.
extern std::vector<CWindow*> g_windows;

extern const SDL_Color g_colorTextNormal;
extern const SDL_Color g_colorTextTitle;
extern const SDL_Color g_colorTextDir;
extern const SDL_Color g_colorTextSelected;
} // namespace Globals

#endif
