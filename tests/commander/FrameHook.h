#ifndef FRAMEHOOK_H
#define FRAMEHOOK_H

#include <functional>

// A function run at every SDL_Flip of the test program, before the screen
// is presented. test_commander is linked with --wrap=SDL_Flip, so every
// redraw of a window loop (two flips each) and the "Please wait..." notice
// pass through here. The hook may throw: the exception leaves through the
// window loop that flipped.
namespace FrameHook
{
typedef std::function<void()> T_HOOK;

// Replaces the hook; an empty function removes it.
void install(const T_HOOK& hook);
void remove();
} // namespace FrameHook

#endif
