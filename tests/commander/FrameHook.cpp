#include "FrameHook.h"

#include <SDL.h>

namespace
{
FrameHook::T_HOOK g_hook;
} // namespace

void FrameHook::install(const T_HOOK& hook)
{
    g_hook = hook;
}

void FrameHook::remove()
{
    g_hook = T_HOOK();
}

// The linker sends every call of SDL_Flip here and the original to
// __real_SDL_Flip.
extern "C" int __real_SDL_Flip(SDL_Surface* screen);

extern "C" int __wrap_SDL_Flip(SDL_Surface* screen)
{
    if (g_hook)
    {
        // A copy: the hook may replace itself while it runs.
        const FrameHook::T_HOOK hook = g_hook;
        hook();
    }
    return __real_SDL_Flip(screen);
}
