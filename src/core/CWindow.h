#ifndef CWINDOW_H
#define CWINDOW_H

#include <SDL.h>

// Base of every screen and pop-up. Constructing a window pushes it on the
// window stack, destroying it pops it; windows are local objects and nest
// like function calls. execute() runs the modal loop until a handler sets
// m_retVal to a non-zero value.
class CWindow
{
public:
    virtual ~CWindow();

    // Draws the window on the screen; focus is true only for the top window.
    virtual void render(const bool focus) const = 0;

    // True when the window covers the whole screen, so nothing beneath it
    // needs drawing.
    virtual bool isFullScreen() const;

    // True when the windows beneath it whose loops have ended (a keyboard
    // whose text is being used) are left out of the drawing, so that the
    // window is drawn over what is still open; the base returns false.
    virtual bool hidesEndedWindows() const;

    // True once the window's loop has ended while it is still on the stack.
    bool hasEnded() const;

    // Handles one key-down event; true when the screen must be redrawn.
    // Subclasses call this first: it records the key for auto-repeat.
    virtual bool keyPress(const SDL_Event& event);

    // Called once per frame for auto-repeat; true when the screen must be
    // redrawn.
    virtual bool keyHold();

    // Called once per frame of this window's own loop, after its keys: the
    // one place besides the key handlers where it may open a window of its
    // own without a key (a question its work waits for). True when the
    // screen must be redrawn; the base returns false.
    virtual bool askPending();
    // Called once per frame for every window on the stack, bottom first,
    // also while a window above it runs its own loop: work that must go on
    // under a question (a running file operation) is driven here. True when
    // the screen must be redrawn; the base returns false.
    virtual bool update();

    // Called at every frame of this window's own loop once the program has
    // been asked to end (Shutdown_utils): the window ends its loop as a
    // cancel does, m_retVal -1. A window that drives work ends it first.
    virtual void shutDown();

    // Spends what is left of a frame of this window's own loop, at most ms
    // milliseconds; returning sooner starts the next frame at once. The
    // base sleeps.
    virtual void waitFrame(const Uint32 ms);

    // Runs frames of 33 ms until m_retVal becomes non-zero, and returns it.
    // Keys are no longer read once the program has been asked to end.
    int execute();

protected:
    CWindow();

    // Auto-repeat countdown: the first repeat comes 6 frames after the
    // key-down frame, then one every 2 frames while the key stays held.
    bool tick(const unsigned char held);

    // Frames left before the next repeat; 0 when not armed.
    int m_timer;
    // The most recent key-down this window received.
    SDLKey m_lastPressed;
    // Result of execute(): 0 while open, -1 for cancel, 1 or the 1-based
    // number of the chosen line for accept.
    int m_retVal;

private:
    CWindow(const CWindow&);
    CWindow& operator=(const CWindow&);
};

#endif
