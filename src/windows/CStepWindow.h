#ifndef CSTEPWINDOW_H
#define CSTEPWINDOW_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>

#include "CShowPacing.h"
#include "CWindow.h"

// Modal window that drives work done a few milliseconds each frame, so that
// long work keeps the screen alive. It stays invisible for the first 300 ms,
// so short work never shows it; then it shows a box drawn like the progress
// window of the operations: a title band and two lines, redrawn at least
// four times a second. Button B asks "Stop?" with "Yes" and "No"; the work
// waits while the question is up, and "Yes" ends it unfinished.
//
// execute() returns 1 when the work is done, -1 when it was stopped.
class CStepWindow : public CWindow
{
public:
    virtual ~CStepWindow();

    virtual void render(const bool focus) const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool update();

    // True once the box has been drawn.
    bool isShown() const;

protected:
    CStepWindow();

private:
    CStepWindow(const CStepWindow&);
    CStepWindow& operator=(const CStepWindow&);

    // Does at most about ms milliseconds of the work; true once it is done.
    virtual bool step(const unsigned int ms) = 0;
    // The title band and the two lines below it.
    virtual std::string getTitle() const = 0;
    virtual std::string getLine(const int line) const = 0;
    // Called when the user stops the work.
    virtual void stopWork();

    CShowPacing m_pacing;
    TTF_Font* m_font;
};

#endif
