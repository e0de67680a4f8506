#ifndef FRAMESCRIPT_H
#define FRAMESCRIPT_H

#include <SDL.h>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// Answers the windows that the commander opens, one script step per window
// loop that draws with an empty event queue. Each step names the kind of
// window it expects on top of the stack and the keys it queues; the keys are
// read by that window's next frame, so they reach the window that is
// running and no other. What every step found (a copy of the screen, the
// dialog's highlight, the keyboard's text, the depth of the stack) is kept
// for the test to check afterwards.
//
// A step that finds another kind of window records a failure and cancels
// that window with SDLK_LALT, and so does any window drawn after the last
// step: a wrong or unexpected window fails the test instead of hanging it.
// The main screen cannot be cancelled: when its own loop redraws without a
// step for it, the script throws T_STUCK out of the loop.
//
// A step's keys must close the window or change what it shows, so that its
// loop draws (and the script goes on) or ends.
class FrameScript
{
public:
    enum T_KIND
    {
        T_KIND_COMMANDER = 0,
        T_KIND_DIALOG,
        T_KIND_KEYBOARD,
        T_KIND_VIEWER,
        T_KIND_PICTURE,
        T_KIND_OTHER
    };

    struct T_STEP
    {
        T_KIND kind;
        std::vector<SDLKey> keys;
    };

    struct T_SEEN
    {
        T_KIND kind;
        // The screen as the window's loop presented it; owned by the script.
        SDL_Surface* picture;
        // Number of windows on the stack.
        std::size_t depth;
        // Highlighted option of a dialog, text of a keyboard.
        unsigned int highlighted;
        std::string text;
    };

    struct T_STUCK : std::runtime_error
    {
        T_STUCK() : std::runtime_error("the main screen redrew with no step left for it") {}
    };

    // With mainLoop the commander's own execute runs: its redraws are steps.
    // Without it the test calls keyPress, and the main screen is on top only
    // while the "Please wait..." notice is shown; those flips are ignored.
    explicit FrameScript(const std::vector<T_STEP>& steps, const bool mainLoop = false);
    ~FrameScript();

    // True when every step has run.
    bool finished() const;
    std::size_t getNbSeen() const;
    // What step i found; i must be below getNbSeen().
    const T_SEEN& seen(const std::size_t i) const;

    static const char* kindName(const T_KIND kind);

private:
    FrameScript(const FrameScript&);
    FrameScript& operator=(const FrameScript&);

    void onFlip();

    const std::vector<T_STEP> m_steps;
    const bool m_mainLoop;
    std::size_t m_next;
    std::vector<T_SEEN> m_seen;
};

#endif
