#ifndef CCOMMANDER_H
#define CCOMMANDER_H

#include <string>

#include "CPanel.h"
#include "CWindow.h"

// The main screen: two file panels side by side. The focused panel is the
// source of every operation, the other one the target of copy and move.
class CCommander : public CWindow
{
public:
    CCommander(const std::string& pathLeft, const std::string& pathRight);
    virtual ~CCommander();

    virtual void render(const bool focus) const;
    virtual bool isFullScreen() const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool keyHold();

private:
    // Toggles the highlighted entry's mark and moves down one entry.
    bool markAndStep();
    // The operation flow on the selection; true when a redraw is due.
    bool operationOnSelection();

    // The three menus. The operation menu returns true when both panels must
    // be read again, the system menu when the focused one must.
    bool openOperationMenu();
    bool openSystemMenu();
    void openFileMenu();
    // "View" on a file that is a picture by its first bytes: the picture
    // viewer over the focused panel's files, the cursor left on the last
    // picture shown.
    void viewPicture();

    // Top edge of the highlighted row, where the menus are placed.
    Sint16 menuY() const;
    // The typed name joined to the focused panel's directory.
    std::string joinToSource(const std::string& name) const;

    CPanel m_panelLeft;
    CPanel m_panelRight;
    CPanel* m_panelSource;
    CPanel* m_panelTarget;
    SDL_Surface* m_background;
    // The last mark could not move the cursor on (the last entry, or ".."):
    // the held mark key repeats no more until it is pressed again.
    bool m_markStuck;
};

#endif
