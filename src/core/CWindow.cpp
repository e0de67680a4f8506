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

bool CWindow::hidesEndedWindows() const
{
    return false;
}

bool CWindow::hasEnded() const
{
    return m_retVal != 0;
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

void CWindow::waitFrame(const Uint32 ms)
{
    SDL_Delay(ms);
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
        // The last frame does not wait: the window below gets the screen at
        // once. A frame that took longer than its share (a nested window ran
        // inside a handler) wraps around here and does not wait either.
        const Uint32 delay = frameStart + kFrameMs - SDL_GetTicks();
        if (running && delay <= kFrameMs)
            waitFrame(delay);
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

void SDL_utils::renderAll()
{
    const std::vector<CWindow*>& windows = Globals::g_windows;
    if (windows.empty())
        return;
    // Start at the topmost full-screen window; the bottom window is the start
    // when none above it covers the screen.
    std::size_t start = windows.size() - 1;
    while (start > 0 && !windows[start]->isFullScreen())
        --start;
    // A window that hides the ended windows beneath it is drawn over a
    // screen without them, not over their remains.
    std::size_t hiding = start;
    for (std::size_t i = start + 1; i < windows.size(); ++i)
    {
        if (windows[i]->hidesEndedWindows())
            hiding = i;
    }
    for (std::size_t i = start; i < windows.size(); ++i)
    {
        if (i > start && i < hiding && windows[i]->hasEnded())
            continue;
        windows[i]->render(i + 1 == windows.size());
    }
}
