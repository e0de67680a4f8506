#ifndef CKEYBOARD_H
#define CKEYBOARD_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>

#include "CWindow.h"

// On-screen keyboard: an input field, a grid of 39 character keys in three
// rows of 13, "Cancel" and "OK" buttons under the grid, and a help bar at the
// bottom of the screen. Three key sets (lower case, upper case, symbols) are
// cycled with L/R. execute() returns 1 when the text is accepted and -1 when
// it is cancelled; getInputText() gives the text in either case.
class CKeyboard : public CWindow
{
public:
    explicit CKeyboard(const std::string& inputText);
    virtual ~CKeyboard();

    const std::string& getInputText() const;

    virtual void render(const bool focus) const;
    virtual bool keyPress(const SDL_Event& event);
    virtual bool keyHold();

private:
    CKeyboard(const CKeyboard&);
    CKeyboard& operator=(const CKeyboard&);

    // Appends the text, or the character under the cursor when it is empty.
    bool type(const std::string& text);

    // Each returns true when the cursor moved; without loop the moves that
    // wrap around the grid do nothing.
    bool moveCursorUp(const bool loop);
    bool moveCursorDown(const bool loop);
    bool moveCursorLeft(const bool loop);
    bool moveCursorRight(const bool loop);

    // Removes the last character of the text; false when it is empty.
    bool backspace();

    // True for the first byte of the two-byte characters of the key sets.
    bool isTwoByteLead(const unsigned char byte) const;

    // Key grid and buttons, empty input field, help bar; all owned.
    SDL_Surface* m_imageKeys;
    SDL_Surface* m_imageInput;
    std::string m_inputText;
    // 0 to 38: character key (13 * row + column); 39: "Cancel"; 40: "OK".
    Uint8 m_selected;
    SDL_Surface* m_imageHelp;
    // UTF-8, 39 characters each.
    std::string m_keySets[3];
    Uint8 m_keySet;
    // Borrowed from the resource manager.
    TTF_Font* m_font;
};

#endif
