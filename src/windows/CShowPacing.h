#ifndef CSHOWPACING_H
#define CSHOWPACING_H

#include <SDL.h>

// When a window that drives long work frame by frame is drawn: it stays
// invisible for the first 300 ms, so that short work never shows it, then is
// redrawn at least every 200 ms (four times a second or more).
class CShowPacing
{
public:
    // An operation that ends sooner never shows the window.
    static const Uint32 kShowAfterMs = 300;
    // Longest time between two drawings while the window shows.
    static const Uint32 kRedrawEveryMs = 200;

    // The work started at startTicks (SDL_GetTicks time).
    explicit CShowPacing(const Uint32 startTicks);

    // Called once a frame with the current ticks; true when the window is to
    // be drawn in this frame. The first true makes the window shown.
    bool due(const Uint32 now);

    // True once due() has let the window be drawn; stays true.
    bool isShown() const;

private:
    Uint32 m_startTicks;
    Uint32 m_lastDraw;
    bool m_shown;
};

#endif
