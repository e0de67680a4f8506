#ifndef CDIALOG_H
#define CDIALOG_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>
#include <vector>

#include "CTextCache.h"
#include "CWindow.h"

// Pop-up box used for menus, questions and messages: an optional title on a
// dark band, non-selectable labels, then selectable options with a highlight
// bar. execute() returns the 1-based number of the chosen option, or -1 when
// the user cancels.
//
// Use: construct, addLabel (all labels first), addOption (at least one), init
// once, execute (possibly several times; the highlight is kept), destroy.
class CDialog : public CWindow
{
public:
    // x or y 0 centres the dialog on that axis; a non-zero y is the top of a
    // 15-pixel row that the dialog is placed to face.
    CDialog(const std::string& title, const Sint16 x, const Sint16 y);
    virtual ~CDialog();

    // How a line too wide for the box is shown; a line that fits is shown
    // as it is.
    enum T_FIT
    {
        // On one row, its start and its end around "...": a name keeps its
        // region, its extension and the question mark after it.
        T_FIT_SHORTEN = 0,
        // Broken into rows (at most kMaxRowsPerLine, shortened in the middle
        // beyond that), so that the end of a message, the reason of an
        // error, is shown whole.
        T_FIT_WRAP
    };
    static constexpr std::size_t kMaxRowsPerLine = 3;

    // Builds and runs a centred box with the title, the labels and the
    // options; returns the 1-based option chosen, or -1 when cancelled.
    static int ask(const std::string& title, const std::vector<std::string>& labels,
                   const std::vector<std::string>& options);
    // A centred message box: title, labels (wrapped), one "OK" option.
    static void showMessage(const std::string& title, const std::vector<std::string>& labels);

    void addLabel(const std::string& text, const T_FIT fit = T_FIT_SHORTEN);
    void addOption(const std::string& text);

    // Renders the lines, builds the background and the bars, and computes
    // the final position.
    void init();

    // Final top-left corner, valid after init.
    const Sint16& getX() const;
    const Sint16& getY() const;
    // The background image; its width is the dialog's width on screen.
    SDL_Surface* getImage() const;
    // 0-based index of the highlighted option among the options.
    const Uint32& getHighlightedIndex() const;
    // Puts the highlight on an option (0-based) that has been added; used
    // to open a choice on the current one.
    void setHighlightedIndex(const Uint32 index);
    // The rows as they are shown, title first; valid after init.
    const std::vector<std::string>& getLines() const;

    virtual void render(const bool focus) const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool keyHold();

private:
    CDialog(const CDialog&);
    CDialog& operator=(const CDialog&);

    // Each returns true when the highlight moved; with loop the highlight
    // wraps around the ends of the list.
    bool moveCursorUp(const bool loop);
    bool moveCursorDown(const bool loop);
    // The rendered line, kept by the text cache; null for an empty line.
    const CTextCache::T_IMAGE* lineImage(const std::size_t index) const;
    // Replaces the lines too wide for the widest box by the rows that show
    // them, as their T_FIT says.
    void fitLines();

    Uint8 m_nbTitle;
    Uint8 m_nbLabels;
    Uint8 m_nbOptions;
    // Title (if any), then labels and options in the order they were added.
    std::vector<std::string> m_lines;
    // How each line is fitted, until init.
    std::vector<T_FIT> m_fits;
    Uint32 m_highlightedIndex;
    // Frame, title band and white body; owned.
    SDL_Surface* m_image;
    SDL_Surface* m_cursorFocused;
    SDL_Surface* m_cursorUnfocused;
    Sint16 m_x;
    Sint16 m_y;
    // Top-left corner of the bar on the first option.
    Sint16 m_cursorX;
    Sint16 m_cursorY;
    // Source rectangle of every line image: cuts lines that are too wide.
    SDL_Rect m_clip;
    // Borrowed from the resource manager.
    TTF_Font* m_font;
};

#endif
