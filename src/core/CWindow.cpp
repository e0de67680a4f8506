#include "CWindow.h"

#include "Globals.h"
#include "SDL_utils.h"
#include "Shutdown_utils.h"

namespace
{
// Length of one frame of the modal loop, in milliseconds.
const Uint32 kFrameMs = 33;
// Frames between a key-down and its first repeat, and between repeats.
const int kFirstRepeat = 6;
const int kNextRepeat = 2;
} // namespace

CWindow::CWindow() : m_timer(0), m_lastPressed(SDLK_0), m_retVal(0)
{
    Globals::g_windows.push_back(this);
}

CWindow::~CWindow()
{
    Globals::g_windows.pop_back();
}

bool CWindow::isFullScreen() const
{
    return false;
}

bool CWindow::keyPress(const SDL_Event& event)
{
    m_timer = 0;
    m_lastPressed = event.key.keysym.sym;
    return false;
}

bool CWindow::keyHold()
{
    return false;
}

bool CWindow::askPending()
{
    return false;
}

bool CWindow::update()
{
    return false;
}

void CWindow::shutDown()
{
    m_retVal = -1;
}

int CWindow::execute()
{
    m_retVal = 0;
    bool redraw = true;
    bool running = true;
    SDL_Event event;
    while (running)
    {
        const Uint32 frameStart = SDL_GetTicks();
        const bool ending = Shutdown_utils::requested();
        if (ending)
        {
            shutDown();
            if (m_retVal)
                running = false;
        }
        // Drain the whole queue: keys already queued in the frame that closes
        // the window still reach it.
        while (SDL_PollEvent(&event))
        {
            if (event.type != SDL_KEYDOWN || ending)
                continue;
            if (keyPress(event))
                redraw = true;
            if (m_retVal)
                running = false;
        }
        if (running)
        {
            // keyHold runs every frame, even when a redraw is already due.
            bool changed = keyHold();
            if (askPending())
                changed = true;
            // Every window on the stack gets its frame; the stack may not
            // change meanwhile, since update opens no window.
            const std::vector<CWindow*>& windows = Globals::g_windows;
            for (std::size_t i = 0; i < windows.size(); ++i)
            {
                if (windows[i]->update())
                    changed = true;
            }
            if (m_retVal)
                running = false;
            if (running && (changed || redraw))
            {
                SDL_utils::renderAll();
                SDL_Flip(Globals::g_screen);
                SDL_Flip(Globals::g_screen);
                redraw = false;
            }
        }
        // A frame that took longer than its share (a nested window ran inside
        // a handler) wraps around here and does not wait.
        const Uint32 delay = frameStart + kFrameMs - SDL_GetTicks();
        if (delay <= kFrameMs)
            SDL_Delay(delay);
    }
    return m_retVal;
}

bool CWindow::tick(const unsigned char held)
{
    if (!held)
    {
        m_timer = 0;
        return false;
    }
    if (m_timer == 0)
    {
        m_timer = kFirstRepeat;
        return false;
    }
    if (--m_timer == 0)
    {
        m_timer = kNextRepeat;
        return true;
    }
    return false;
}
