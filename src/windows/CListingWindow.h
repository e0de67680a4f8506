#ifndef CLISTINGWINDOW_H
#define CLISTINGWINDOW_H

#include <SDL.h>
#include <SDL_ttf.h>

#include "CArchiveListing.h"
#include "CShowPacing.h"
#include "CWindow.h"

// Modal window that reads an archive's listing frame by frame, drawn like
// the check before a copy: invisible for the first 300 ms, then "Reading"
// with the archive's name and the entries listed so far, redrawn at least
// four times a second. Button B asks "Stop?" with "Yes" and "No"; "Yes"
// ends the tool.
//
// execute() returns 1 when the listing has ended, -1 when it was stopped.
class CListingWindow : public CWindow
{
public:
    explicit CListingWindow(CArchiveListing& listing);
    virtual ~CListingWindow();

    virtual void render(const bool focus) const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool update();

    // True once the box has been drawn.
    bool isShown() const;

private:
    CListingWindow(const CListingWindow&);
    CListingWindow& operator=(const CListingWindow&);

    CArchiveListing& m_listing;
    CShowPacing m_pacing;
    TTF_Font* m_font;
};

#endif
