#ifndef CPANEL_H
#define CPANEL_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <set>
#include <string>
#include <vector>

#include "CFileLister.h"

// One of the two file panels: a directory shown in 14 rows with a cursor,
// a scrolling view and a multiple selection.
class CPanel
{
public:
    CPanel(const std::string& path, const Sint16 x);
    // A panel at x showing the source's directory from the listing the
    // source already holds, with the cursor on the first entry.
    CPanel(const CPanel& source, const Sint16 x);
    virtual ~CPanel();

    const std::string& getCurrentPath() const;
    const unsigned int& getHighlightedIndex() const;
    // Row of the cursor on screen, 0 to 13.
    unsigned int getHighlightedIndexRelative() const;
    const std::string& getHighlightedItem() const;
    std::string getHighlightedItemFull() const;
    bool isDirectoryHighlighted() const;

    // Number of entries, and the full path and kind of the entry at an index
    // below it.
    unsigned int getNbEntries() const;
    std::string getItemFull(const unsigned int index) const;
    bool isDirectoryAt(const unsigned int index) const;
    // Puts the cursor on the entry at an index below getNbEntries(),
    // scrolling just enough to show it.
    void highlight(const unsigned int index);

    const std::set<unsigned int>& getSelectList() const;
    // Replaces the vector's contents with the full paths of the selection.
    void getSelectList(std::vector<std::string>& list) const;

    bool moveCursorUp(unsigned char step);
    bool moveCursorDown(unsigned char step);

    // Toggles the highlighted entry, then moves down one entry if step is set.
    bool addToSelectList(const bool step);
    void selectAll();
    void selectNone();

    // Shows the directory at path; an empty path opens the highlighted entry.
    // When the highlighted entry or the current directory itself has gone,
    // the panel is read again, or shows the nearest directory above.
    bool open(const std::string& path = "");
    bool goToParentDir();
    // Reads the current directory again and drops the selection. A
    // directory that has gone gives way to the nearest one above it.
    void refresh();

    void render(const bool focus) const;

private:
    CPanel(const CPanel&);
    CPanel& operator=(const CPanel&);

    // Lists path, else the start directory, else the root; sets the path.
    void listWithFallback(const std::string& path);
    // Lists the nearest folder at or above path that can be listed (the
    // root last of all, after the start directory), with the cursor on the
    // entry that leads back down, else on the first; drops the selection.
    // For a folder that has gone from under the panel.
    void listNearest(const std::string& path);
    // Scrolls just enough to keep the cursor on screen.
    void adjustCamera();
    // Full path of the entry at an index of the listing.
    std::string fullPath(const unsigned int index) const;

    CFileLister m_fileLister;
    std::string m_currentPath;
    unsigned int m_camera;
    Sint16 m_x;
    unsigned int m_highlightedIndex;
    std::set<unsigned int> m_selectList;
    SDL_Surface* m_iconFolder;
    SDL_Surface* m_iconFile;
    SDL_Surface* m_iconUp;
    SDL_Surface* m_cursorFocused;
    SDL_Surface* m_cursorUnfocused;
    TTF_Font* m_font;
};

#endif
