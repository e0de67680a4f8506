#include "CDialog.h"

#include <algorithm>

#include "CResourceManager.h"
#include "CTextCache.h"
#include "Fit_utils.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "Screen.h"

namespace
{
// Height of one line of the dialog, whatever the font.
const int kLineHeight = Screen::kRowHeight;
// Widest text that still fits with its margins in a box narrower than the
// screen.
const int kMaxTextWidth = 300;
// Room for a text in a box as wide as the screen.
const int kTextRoom = kMaxTextWidth + 7;
// Rows a box can have on the screen.
const std::size_t kMaxRows = (Screen::kHeight - 4) / kLineHeight;

// Width of a text as a dialog draws it; past the room, laid out only a
// little further.
int drawnWidth(TTF_Font* font, const std::string& text, const SDL_Color& color)
{
    const CTextCache::T_IMAGE* image =
        CTextCache::instance()->get(font, text, color, CTextCache::T_SHOW_START, kTextRoom);
    return image != NULL ? image->w : 0;
}
} // namespace

CDialog::CDialog(const std::string& title, const Sint16 x, const Sint16 y)
    : CWindow(), m_nbTitle(0), m_nbLabels(0), m_nbOptions(0), m_highlightedIndex(0), m_image(NULL),
      m_cursorFocused(NULL), m_cursorUnfocused(NULL), m_x(x), m_y(y), m_cursorX(0), m_cursorY(0),
      m_font(CResourceManager::instance()->getFont())
{
    m_clip.x = 0;
    m_clip.y = 0;
    m_clip.w = 0;
    m_clip.h = 0;
    if (!title.empty())
    {
        m_nbTitle = 1;
        m_lines.push_back(title);
        m_fits.push_back(T_FIT_SHORTEN);
    }
}

CDialog::~CDialog()
{
    if (m_image != NULL)
        SDL_FreeSurface(m_image);
    if (m_cursorFocused != NULL)
        SDL_FreeSurface(m_cursorFocused);
    if (m_cursorUnfocused != NULL)
        SDL_FreeSurface(m_cursorUnfocused);
}

int CDialog::ask(const std::string& title, const std::vector<std::string>& labels,
                 const std::vector<std::string>& options)
{
    CDialog dialog(title, 0, 0);
    for (std::vector<std::string>::const_iterator it = labels.begin(); it != labels.end(); ++it)
        dialog.addLabel(*it);
    for (std::vector<std::string>::const_iterator it = options.begin(); it != options.end(); ++it)
        dialog.addOption(*it);
    dialog.init();
    return dialog.execute();
}

void CDialog::showMessage(const std::string& title, const std::vector<std::string>& labels)
{
    CDialog dialog(title, 0, 0);
    for (const std::string& label : labels)
        dialog.addLabel(label, T_FIT_WRAP);
    dialog.addOption("OK");
    dialog.init();
    dialog.execute();
}

void CDialog::addLabel(const std::string& text, const T_FIT fit)
{
    m_lines.push_back(text);
    m_fits.push_back(fit);
    ++m_nbLabels;
}

void CDialog::addOption(const std::string& text)
{
    m_lines.push_back(text);
    m_fits.push_back(T_FIT_SHORTEN);
    ++m_nbOptions;
}

void CDialog::fitLines()
{
    std::vector<std::string> shown;
    std::size_t nbLabels = 0;
    // Rows left for the wrapped labels once every other line has its row.
    std::size_t spare = kMaxRows > m_lines.size() ? kMaxRows - m_lines.size() : 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        const std::string& line = m_lines[i];
        const bool isLabel = i >= m_nbTitle && i < m_nbTitle + m_nbLabels;
        const SDL_Color& color =
            (i == 0 && m_nbTitle == 1) ? Globals::g_colorTextTitle : Globals::g_colorTextNormal;
        const auto width = [this, &color](const std::string& text) {
            return drawnWidth(m_font, text, color);
        };
        std::vector<std::string> rows(1, line);
        if (width(line) > kTextRoom)
        {
            if (m_fits[i] == T_FIT_WRAP)
            {
                rows =
                    Fit_utils::wrap(line, kTextRoom, std::min(kMaxRowsPerLine, spare + 1), width);
                spare -= std::min(spare, rows.size() - 1);
            }
            else
            {
                rows[0] = Fit_utils::shortenMiddle(
                    line, [&width](const std::string& text) { return width(text) <= kTextRoom; });
            }
        }
        shown.insert(shown.end(), rows.begin(), rows.end());
        if (isLabel)
            nbLabels += rows.size();
    }
    m_lines.swap(shown);
    m_nbLabels = static_cast<Uint8>(std::min<std::size_t>(nbLabels, 255));
}

void CDialog::init()
{
    const SDL_PixelFormat* format = Globals::g_screen->format;

    // The widest line sets the dialog's width. Lines are kept rendered by
    // the text cache; a line wider than any dialog is rendered only as far
    // as it shows, which is still wider than the widest text that fits.
    // Such a line is then fitted into the widest box.
    int widest = 0;
    int lineHeight = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        const CTextCache::T_IMAGE* image = lineImage(i);
        if (image == NULL)
            continue;
        widest = std::max(widest, static_cast<int>(image->w));
        if (lineHeight == 0)
            lineHeight = image->h;
    }
    fitLines();
    const int nbLines = m_nbTitle + m_nbLabels + m_nbOptions;

    int imageWidth = Screen::kWidth;
    int barWidth = 316;
    int clipWidth = 307;
    if (widest <= kMaxTextWidth)
    {
        imageWidth = widest + 20;
        barWidth = widest + 16;
        clipWidth = widest + 7;
    }
    m_clip.x = 0;
    m_clip.y = 0;
    m_clip.w = clipWidth;
    // Lines have the font's height; an empty line renders to no image, so
    // the first image there is gives it.
    m_clip.h = static_cast<Uint16>(lineHeight);

    // Background: a 2-pixel frame around a white body; with a title, the
    // title row joins the top of the frame into one dark band.
    const int imageHeight = kLineHeight * nbLines + 4;
    m_image = SDL_utils::createImage(imageWidth, imageHeight, Screen::map(format, Screen::kFrame));
    if (m_image != NULL)
    {
        SDL_Rect body;
        body.x = 2;
        body.y = 2 + kLineHeight * m_nbTitle;
        body.w = imageWidth - 4;
        body.h = imageHeight - 4 - kLineHeight * m_nbTitle;
        SDL_FillRect(m_image, &body, Screen::map(format, Screen::kBody));
    }
    m_cursorFocused =
        SDL_utils::createImage(barWidth, kLineHeight, Screen::map(format, Screen::kBarFocus));
    m_cursorUnfocused =
        SDL_utils::createImage(barWidth, kLineHeight, Screen::map(format, Screen::kBarNoFocus));

    if (m_x == 0)
        m_x = (Screen::kWidth - imageWidth) / 2;
    if (m_y == 0)
    {
        m_y = (Screen::kHeight - imageHeight) / 2;
    }
    else
    {
        // Centre the dialog on the middle of the row it faces, then keep it
        // below the panels' header and above the status line; the lower
        // bound wins for very tall dialogs.
        m_y = m_y + 7 - imageHeight / 2;
        if (m_y < Screen::kFirstRowY)
            m_y = Screen::kFirstRowY;
        if (m_y + imageHeight >= 230)
            m_y = 229 - imageHeight;
    }
    m_cursorX = m_x + 2;
    m_cursorY = m_y + 2 + kLineHeight * (m_nbTitle + m_nbLabels);
}

const Sint16& CDialog::getX() const
{
    return m_x;
}

const Sint16& CDialog::getY() const
{
    return m_y;
}

SDL_Surface* CDialog::getImage() const
{
    return m_image;
}

const Uint32& CDialog::getHighlightedIndex() const
{
    return m_highlightedIndex;
}

void CDialog::setHighlightedIndex(const Uint32 index)
{
    if (index < m_nbOptions)
        m_highlightedIndex = index;
}

const std::vector<std::string>& CDialog::getLines() const
{
    return m_lines;
}

void CDialog::render(const bool focus) const
{
    SDL_utils::applySurface(m_x, m_y, m_image, Globals::g_screen);
    SDL_utils::applySurface(m_cursorX,
                            m_cursorY + kLineHeight * static_cast<int>(m_highlightedIndex),
                            focus ? m_cursorFocused : m_cursorUnfocused, Globals::g_screen);
    // Every line goes through the same clip rectangle, which cuts lines
    // that are wider than the dialog.
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        const CTextCache::T_IMAGE* image = lineImage(i);
        if (image == NULL)
            continue;
        SDL_Rect clip = m_clip;
        // The title sits one pixel higher on its band.
        const int top = (i == 0 && m_nbTitle == 1) ? 3 : 4;
        CTextCache::draw(image, m_cursorX + 8, m_y + top + kLineHeight * static_cast<int>(i),
                         Globals::g_screen, &clip);
    }
}

const CTextCache::T_IMAGE* CDialog::lineImage(const std::size_t index) const
{
    return CTextCache::instance()->get(m_font, m_lines[index],
                                       (index == 0 && m_nbTitle == 1) ? Globals::g_colorTextTitle
                                                                      : Globals::g_colorTextNormal,
                                       CTextCache::T_SHOW_START, kMaxTextWidth + 7);
}

bool CDialog::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    switch (event.key.keysym.sym)
    {
    case SDLK_UP:
        return moveCursorUp(true);
    case SDLK_DOWN:
        return moveCursorDown(true);
    case SDLK_TAB:
        if (m_highlightedIndex == 0)
            return false;
        m_highlightedIndex = 0;
        return true;
    case SDLK_BACKSPACE:
        if (m_nbOptions == 0 || m_highlightedIndex + 1 == m_nbOptions)
            return false;
        m_highlightedIndex = m_nbOptions - 1;
        return true;
    case SDLK_LCTRL:
        m_retVal = m_highlightedIndex + 1;
        return true;
    case SDLK_LALT:
        m_retVal = -1;
        return true;
    default:
        return false;
    }
}

bool CDialog::keyHold()
{
    Uint8* keys = SDL_GetKeyState(NULL);
    switch (m_lastPressed)
    {
    case SDLK_UP:
        if (tick(keys[SDLK_UP]))
            return moveCursorUp(false);
        return false;
    case SDLK_DOWN:
        if (tick(keys[SDLK_DOWN]))
            return moveCursorDown(false);
        return false;
    default:
        return false;
    }
}

bool CDialog::moveCursorUp(const bool loop)
{
    if (m_highlightedIndex > 0)
    {
        --m_highlightedIndex;
        return true;
    }
    if (loop && m_nbOptions >= 2)
    {
        m_highlightedIndex = m_nbOptions - 1;
        return true;
    }
    return false;
}

bool CDialog::moveCursorDown(const bool loop)
{
    if (m_highlightedIndex + 1 < m_nbOptions)
    {
        ++m_highlightedIndex;
        return true;
    }
    if (loop && m_highlightedIndex != 0)
    {
        m_highlightedIndex = 0;
        return true;
    }
    return false;
}
