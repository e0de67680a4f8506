#ifndef CCHECKWINDOW_H
#define CCHECKWINDOW_H

#include <SDL.h>
#include <SDL_ttf.h>

#include "CShowPacing.h"
#include "CTransferCheck.h"
#include "CWindow.h"

// Modal window that drives the checks before a copy or move frame by frame,
// so that a large selection keeps the screen alive. It stays invisible for
// the first 300 ms, so a short check never shows it; then it shows
// "Checking" with the number of entries looked at and the selected entry
// being looked at, redrawn at least four times a second, drawn like the
// progress window of the operations. Button B asks "Stop?" with "Yes" and
// "No"; "Yes" ends the check unfinished.
//
// execute() returns 1 when the check is done, -1 when it was stopped.
class CCheckWindow : public CWindow
{
public:
    explicit CCheckWindow(CTransferCheck& check);
    virtual ~CCheckWindow();

    virtual void render(const bool focus) const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool update();

    // True once the box has been drawn.
    bool isShown() const;

private:
    CCheckWindow(const CCheckWindow&);
    CCheckWindow& operator=(const CCheckWindow&);

    CTransferCheck& m_check;
    CShowPacing m_pacing;
    TTF_Font* m_font;
};

#endif
