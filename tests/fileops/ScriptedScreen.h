#ifndef SCRIPTEDSCREEN_H
#define SCRIPTEDSCREEN_H

#include <SDL.h>
#include <cstddef>
#include <string>
#include <vector>

#include "CWindow.h"

// Full-screen window that a test puts at the bottom of the window stack
// while a file operation runs, where the commander is in the program. Every
// dialog draws the stack in its first frame; at that moment this window
// keeps a picture of the dialog (drawn with focus over a plain background)
// and queues the keys of the next answer, which the dialog reads in its
// second frame. Each answer must therefore close its dialog (end with
// SDLK_LCTRL or SDLK_LALT). When the answers have run out, a further dialog
// is cancelled with SDLK_LALT and still counted, so a question that nobody
// expected fails the test instead of hanging it. The progress window of an
// operation and the window of the checks before a copy or move are not
// counted, nor is the window of an archive's listing: they read no answer.
class ScriptedScreen : public CWindow
{
public:
    typedef std::vector<SDLKey> T_ANSWER;

    explicit ScriptedScreen(const std::vector<T_ANSWER>& answers = std::vector<T_ANSWER>());
    virtual ~ScriptedScreen();

    // Number of dialogs drawn over this window so far.
    std::size_t getNbDialogs() const;
    // Picture of the screen with dialog i (0-based) drawn on it.
    SDL_Surface* getPicture(const std::size_t i) const;

    virtual void render(const bool focus) const;
    virtual bool isFullScreen() const;

    // Picture of a centred dialog built with these lines, drawn the same
    // way (the lines of a message box wrapped); the caller frees it.
    static SDL_Surface* expectedPicture(const std::string& title,
                                        const std::vector<std::string>& labels,
                                        const std::vector<std::string>& options);
    // True when both surfaces have the same size and the same pixels.
    static bool samePixels(SDL_Surface* a, SDL_Surface* b);

private:
    ScriptedScreen(const ScriptedScreen&);
    ScriptedScreen& operator=(const ScriptedScreen&);

    const std::vector<T_ANSWER> m_answers;
    // render is const for the window stack; what it records lives here.
    mutable std::vector<SDL_Surface*> m_pictures;
};

#endif
