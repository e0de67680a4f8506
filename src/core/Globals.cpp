/*
 * Defines the video surface pointer, null until set, the window stack and the text colours copied
 * from Screen's constants.
 */
#include "Globals.h"

#include "Screen.h"

namespace Globals
{
SDL_Surface* g_screen = NULL;
std::vector<CWindow*> g_windows;

const SDL_Color g_colorTextNormal = Screen::kTextNormal;
const SDL_Color g_colorTextTitle = Screen::kTextTitle;
const SDL_Color g_colorTextDir = Screen::kTextDir;
const SDL_Color g_colorTextSelected = Screen::kTextSelected;
} // namespace Globals
