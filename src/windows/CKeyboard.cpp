/*
 * On-screen keyboard that edits a UTF-8 string: three rows of thirteen keys above Cancel and OK
 * buttons, with three key sets to switch between. The constructor draws the static images once;
 * render puts the input field, the cursor and then the key labels over them. Key events move
 * m_selected over keys and buttons, append characters through type or remove the last whole
 * character through backspace; m_retVal becomes 1 for OK and -1 for cancel.
 */
#include "CKeyboard.h"

#include <iostream>

#include "CResourceManager.h"
#include "CTextCache.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "Screen.h"

namespace
{
// Keys are numbered row by row from 0 to 38; the buttons take the next two numbers, so m_selected
// covers every place the cursor can be.
const int kNbKeys = 39;
const int kNbColumns = 13;
const Uint8 kCancel = 39;
const Uint8 kOk = 40;

// Screen position of the keyboard's parts.
const Sint16 kInputX = 28;
const Sint16 kInputY = 98;
const Sint16 kTextX = 33;
const Sint16 kTextY = 102;
const Sint16 kKeysX = 28;
const Sint16 kKeysY = 128;
const Sint16 kHelpY = 227;
// Widest part of the input text that the field shows.
const int kTextWidth = 258;

bool isContinuation(const unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// Length of the UTF-8 sequence that starts with this byte; 0 when the byte
// cannot start a multi-byte sequence.
std::size_t sequenceLength(const unsigned char byte)
{
    // 0xC0, 0xC1 and bytes above 0xF4 cannot begin a valid sequence in UTF-8, so they give 0 like
    // ASCII and continuation bytes.
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 0;
}

void fillRect(SDL_Surface* surface, const Sint16 x, const Sint16 y, const Uint16 w, const Uint16 h,
              const Uint32 pixel)
{
    SDL_Rect rect;
    rect.x = x;
    rect.y = y;
    rect.w = w;
    rect.h = h;
    SDL_FillRect(surface, &rect, pixel);
}
} // namespace

CKeyboard::CKeyboard(const std::string& inputText)
    : CWindow(), m_imageKeys(NULL), m_imageInput(NULL), m_inputText(inputText), m_selected(0),
      m_imageHelp(NULL), m_keySet(0), m_font(CResourceManager::instance()->getFont())
{
    // Each set holds exactly kNbKeys characters in key order.
    m_keySets[0] = "abcdefghijklmnopqrstuvwxyz0123456789., ";
    m_keySets[1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789., ";
    // 39 characters in 56 bytes: all two-byte characters start with 0xC2 or
    // 0xC3.
    m_keySets[2] = "!#$%&'()[]{}+-;=@^_`\xC2\xB4~\xC2\xA1\xC2\xBF\xC2\xA2\xC2\xA3\xC2\xA4\xC2\xA5"
                   "\xC2\xA6\xC2\xA7\xC2\xAB\xC2\xBB\xC2\xB1\xC3\x97\xC3\xB7\xC2\xA9\xC2\xAE"
                   "\xC2\xB0 ";

    const SDL_PixelFormat* format = Globals::g_screen->format;
    const Uint32 frame = Screen::map(format, Screen::kFrame);
    const Uint32 white = Screen::map(format, Screen::kBody);

    // Placed at (28, 128), the key drawn at (3, 3) has its white inside at (32, 132) on screen,
    // the rectangle render fills for the cursor on key 0.
    m_imageKeys = SDL_utils::createImage(265, 84, frame);
    if (m_imageKeys != NULL)
    {
        fillRect(m_imageKeys, 2, 2, 261, 80, Screen::map(format, Screen::kKeyboardBack));
        // Rows at y 3, 23 and 43 and columns from x 3 to 243 every 20 pixels make the 3 by 13
        // grid.
        for (Sint16 y = 3; y <= 43; y += 20)
        {
            for (Sint16 x = 3; x <= 243; x += 20)
            {
                fillRect(m_imageKeys, x, y, 19, 18, frame);
                fillRect(m_imageKeys, x + 1, y + 1, 17, 16, white);
            }
        }
        // The buttons' insides land at (32, 192) for Cancel and (162, 192) for OK on screen,
        // matching the cursor rectangles in render.
        fillRect(m_imageKeys, 3, 63, 129, 18, frame);
        fillRect(m_imageKeys, 133, 63, 129, 18, frame);
        fillRect(m_imageKeys, 4, 64, 127, 16, white);
        fillRect(m_imageKeys, 134, 64, 127, 16, white);
    }

    m_imageInput = SDL_utils::createImage(265, 19, frame);
    if (m_imageInput != NULL)
        fillRect(m_imageInput, 2, 2, 261, 15, white);

    m_imageHelp = SDL_utils::createImage(Screen::kWidth, 13, frame);
    if (m_imageHelp != NULL)
        SDL_utils::applyText(Screen::kWidth / 2, 1, m_imageHelp, m_font,
                             "A-input B-cancel start-ok L/R-change Y-backspace X-space",
                             Globals::g_colorTextTitle, SDL_utils::T_TEXT_ALIGN_CENTER);
}

CKeyboard::~CKeyboard()
{
    if (m_imageKeys != NULL)
        SDL_FreeSurface(m_imageKeys);
    if (m_imageInput != NULL)
        SDL_FreeSurface(m_imageInput);
    if (m_imageHelp != NULL)
        SDL_FreeSurface(m_imageHelp);
}

const std::string& CKeyboard::getInputText() const
{
    return m_inputText;
}

void CKeyboard::render(const bool) const
{
    SDL_utils::applySurface(kInputX, kInputY, m_imageInput, Globals::g_screen);

    // A long text shows its end, where typing happens.
    if (!m_inputText.empty())
    {
        const CTextCache::T_IMAGE* text = CTextCache::instance()->get(
            m_font, m_inputText, Globals::g_colorTextNormal, CTextCache::T_SHOW_END, kTextWidth);
        if (text != NULL)
        {
            if (text->w <= kTextWidth)
            {
                CTextCache::draw(text, kTextX, kTextY, Globals::g_screen);
            }
            else
            {
                SDL_Rect clip;
                // Only the last kTextWidth pixels are drawn: a text 300 pixels wide starts its
                // clip at x 42.
                clip.x = text->w - kTextWidth;
                clip.y = 0;
                clip.w = kTextWidth;
                clip.h = text->h;
                CTextCache::draw(text, kTextX, kTextY, Globals::g_screen, &clip);
            }
        }
    }

    SDL_utils::applySurface(kKeysX, kKeysY, m_imageKeys, Globals::g_screen);

    // The cursor fills the inside of the selected key or button.
    const Uint32 cursor = Screen::map(Globals::g_screen->format, Screen::kBarFocus);
    // Key n fills column n % 13 and row n / 13; key 20 lands at (172, 152).
    if (m_selected == kCancel)
        fillRect(Globals::g_screen, 32, 192, 127, 16, cursor);
    else if (m_selected == kOk)
        fillRect(Globals::g_screen, 162, 192, 127, 16, cursor);
    else
        fillRect(Globals::g_screen, 32 + 20 * (m_selected % kNbColumns),
                 132 + 20 * (m_selected / kNbColumns), 17, 16, cursor);

    // Labels go over the cursor so that they stay readable on it.
    const std::string& keySet = m_keySets[m_keySet];
    std::size_t pos = 0;
    for (int n = 0; n < kNbKeys && pos < keySet.size(); ++n)
    {
        // A two-byte character becomes one label; the size check keeps a lead byte at the very end
        // from reaching past the set.
        const std::size_t length = (isTwoByteLead(keySet[pos]) && pos + 1 < keySet.size()) ? 2 : 1;
        SDL_utils::applyText(41 + 20 * (n % kNbColumns), 135 + 20 * (n / kNbColumns),
                             Globals::g_screen, m_font, keySet.substr(pos, length),
                             Globals::g_colorTextNormal, SDL_utils::T_TEXT_ALIGN_CENTER);
        pos += length;
    }
    SDL_utils::applyText(95, 195, Globals::g_screen, m_font, "Cancel", Globals::g_colorTextNormal,
                         SDL_utils::T_TEXT_ALIGN_CENTER);
    SDL_utils::applyText(225, 195, Globals::g_screen, m_font, "OK", Globals::g_colorTextNormal,
                         SDL_utils::T_TEXT_ALIGN_CENTER);

    SDL_utils::applySurface(0, kHelpY, m_imageHelp, Globals::g_screen);
}

bool CKeyboard::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    switch (event.key.keysym.sym)
    {
    case SDLK_UP:
        return moveCursorUp(true);
    case SDLK_DOWN:
        return moveCursorDown(true);
    case SDLK_LEFT:
        return moveCursorLeft(true);
    case SDLK_RIGHT:
        return moveCursorRight(true);
    case SDLK_LCTRL:
        // Acts on what the cursor is on: a button closes the keyboard, a key types its character,
        // asked for by passing an empty text.
        if (m_selected == kCancel)
            m_retVal = -1;
        else if (m_selected == kOk)
            m_retVal = 1;
        else
            type("");
        return true;
    case SDLK_LALT:
        m_retVal = -1;
        return true;
    case SDLK_RETURN:
        m_retVal = 1;
        return true;
    case SDLK_BACKSPACE:
        // These two keys cycle the three sets in opposite directions, 0 to 1 to 2 to 0 and back;
        // the cursor keeps its place.
        m_keySet = (m_keySet + 1) % 3;
        return true;
    case SDLK_TAB:
        m_keySet = (m_keySet == 0) ? 2 : m_keySet - 1;
        return true;
    case SDLK_LSHIFT:
        return backspace();
    case SDLK_SPACE:
        return type(" ");
    default:
        return false;
    }
}

bool CKeyboard::keyHold()
{
    Uint8* keys = SDL_GetKeyState(NULL);
    switch (m_lastPressed)
    {
    case SDLK_UP:
        return tick(keys[SDLK_UP]) && moveCursorUp(false);
    case SDLK_DOWN:
        return tick(keys[SDLK_DOWN]) && moveCursorDown(false);
    case SDLK_LEFT:
        return tick(keys[SDLK_LEFT]) && moveCursorLeft(false);
    case SDLK_RIGHT:
        return tick(keys[SDLK_RIGHT]) && moveCursorRight(false);
    case SDLK_LCTRL:
        // Typing and erasing repeat while held, as the arrows do, only on the repeats tick lets
        // through.
        return tick(keys[SDLK_LCTRL]) && type("");
    case SDLK_LSHIFT:
        return tick(keys[SDLK_LSHIFT]) && backspace();
    case SDLK_SPACE:
        return tick(keys[SDLK_SPACE]) && type(" ");
    default:
        return false;
    }
}

bool CKeyboard::type(const std::string& text)
{
    // A non-empty text is appended as it is; an empty one means the selected key's character.
    if (!text.empty())
    {
        m_inputText += text;
        return true;
    }
    // On a button there is no character: the value is logged, nothing is added, and true is still
    // returned.
    if (m_selected >= kNbKeys)
    {
        std::cerr << "CKeyboard::type : unexpected value: " << static_cast<int>(m_selected)
                  << std::endl;
        return true;
    }
    // Walk the set character by character up to the one under the cursor.
    const std::string& keySet = m_keySets[m_keySet];
    std::size_t pos = 0;
    // Each earlier character moves pos by its own length, so in a set starting with a two-byte
    // character, key 1 starts at byte 2.
    for (int n = 0; n < m_selected && pos < keySet.size(); ++n)
        pos += isTwoByteLead(keySet[pos]) ? 2 : 1;
    if (pos < keySet.size())
        m_inputText += keySet.substr(pos, isTwoByteLead(keySet[pos]) ? 2 : 1);
    return true;
}

bool CKeyboard::moveCursorUp(const bool loop)
{
    // Up from Cancel reaches key 29 and from OK key 35, columns 3 and 9 of the bottom row; the top
    // row wraps only with loop, columns 0 to 5 to Cancel and the rest to OK.
    if (m_selected == kCancel)
        m_selected = 29;
    else if (m_selected == kOk)
        m_selected = 35;
    else if (m_selected >= kNbColumns)
        m_selected -= kNbColumns;
    else if (loop)
        m_selected = (m_selected % kNbColumns <= 5) ? kCancel : kOk;
    else
        return false;
    return true;
}

bool CKeyboard::moveCursorDown(const bool loop)
{
    // The bottom row drops to the button below by the same column split; a button wraps, with
    // loop, to key 3 or 9 of the top row.
    if (m_selected < 2 * kNbColumns)
        m_selected += kNbColumns;
    else if (m_selected < kNbKeys)
        m_selected = (m_selected % kNbColumns <= 5) ? kCancel : kOk;
    else if (loop)
        m_selected = (m_selected == kCancel) ? 3 : 9;
    else
        return false;
    return true;
}

bool CKeyboard::moveCursorLeft(const bool loop)
{
    // Wrapping needs loop: Cancel goes to OK, and column 0 goes to column 12 of the same row by
    // adding 12.
    if (m_selected == kOk)
        m_selected = kCancel;
    else if (m_selected < kNbKeys && m_selected % kNbColumns != 0)
        --m_selected;
    else if (!loop)
        return false;
    else if (m_selected == kCancel)
        m_selected = kOk;
    else
        m_selected += kNbColumns - 1;
    return true;
}

bool CKeyboard::moveCursorRight(const bool loop)
{
    // Mirrors moveCursorLeft: column 12 wraps to column 0 by subtracting 12, and OK wraps to
    // Cancel.
    if (m_selected == kCancel)
        m_selected = kOk;
    else if (m_selected < kNbKeys && m_selected % kNbColumns != kNbColumns - 1)
        ++m_selected;
    else if (!loop)
        return false;
    else if (m_selected == kOk)
        m_selected = kCancel;
    else
        m_selected -= kNbColumns - 1;
    return true;
}

bool CKeyboard::backspace()
{
    if (m_inputText.empty())
        return false;
    // Remove the whole last character: its lead byte and its continuation
    // bytes, so that the text never ends in a partial character. A stray
    // continuation byte or an invalid byte goes on its own.
    const std::size_t last = m_inputText.size() - 1;
    std::size_t start = last;
    // At most three continuation bytes are passed over. Example: for 'a', 0xC3, 0xA9, start stops
    // at 1, and the lead's length 2 equals the two bytes from 1, so both are erased.
    while (start > 0 && last - start < 3 && isContinuation(m_inputText[start]))
        --start;
    // Otherwise only the last byte goes: 'a' then a lone 0xA9 walks back to 0, where 'a' has
    // length 0.
    if (start < last && sequenceLength(m_inputText[start]) == last - start + 1)
        m_inputText.erase(start);
    else
        m_inputText.erase(last);
    return true;
}

bool CKeyboard::isTwoByteLead(const unsigned char byte) const
{
    // Only these lead bytes count as starting a two-byte character when a key set is walked; any
    // other byte counts as a character on its own.
    return (byte >= 0xC2 && byte <= 0xC6) || byte == 0xD0 || byte == 0xD1;
}
