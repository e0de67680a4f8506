#include "Globals.h"

namespace Globals
{
SDL_Surface* g_screen = NULL;
std::vector<CWindow*> g_windows;

const SDL_Color g_colorTextNormal = {70, 27, 10, 0};
const SDL_Color g_colorTextTitle = {233, 229, 227, 0};
const SDL_Color g_colorTextDir = {75, 70, 164, 0};
const SDL_Color g_colorTextSelected = {255, 0, 0, 0};
} // namespace Globals
