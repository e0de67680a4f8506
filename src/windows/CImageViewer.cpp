/*
 * Shows one picture at a time from a list of files, either fitted to the screen or at 1:1 with a
 * view that pans. show() decodes a file and builds its fitted copy in place of the previous pair,
 * so only one picture and one fitted surface are held. step() walks the list in either direction
 * through isPicture(), which caches each file's kind in m_kinds, and stops at the ends. When
 * decoding or fitting fails, render() draws a black page with the name and the reason kept in
 * m_result.
 */
#include "CImageViewer.h"

#include <algorithm>

#include "CResourceManager.h"
#include "File_utils.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "Screen.h"

namespace
{
const int kTitleBarHeight = 17;
const Sint16 kTitleX = 1;
const Sint16 kTitleY = 3;

// Values kept in m_kinds for each file; kUnknown until its format has been looked at.
const char kUnknown = 0;
const char kPicture = 1;
const char kOther = 2;

// Where the view's left (or top) edge goes on a picture side: centred when
// the side is shorter than the screen's, else kept within the picture.
int clampView(const int view, const int side, const int screen)
{
    // Example: a side of 500 on a screen of 320 lets the view start anywhere from 0 to 180, so 200
    // becomes 180 and -10 becomes 0; a side of 200 always gives 0 and is centred by render.
    if (side <= screen)
        return 0;
    return std::min(std::max(view, 0), side - screen);
}
} // namespace

CImageViewer::CImageViewer(const std::vector<std::string>& files, const std::size_t first)
    : CWindow(), m_files(files), m_kinds(files.size(), kUnknown), m_current(first), m_picture(NULL),
      m_fitted(NULL), m_result(Picture_utils::T_LOAD_BROKEN), m_actualSize(false), m_viewX(0),
      m_viewY(0)
{
    // An out-of-range first shows nothing: m_picture stays null and renderMessage stops after the
    // bar.
    if (first < m_files.size())
        show(first);
}

CImageViewer::~CImageViewer()
{
    release();
}

void CImageViewer::release()
{
    if (m_fitted != NULL)
        SDL_FreeSurface(m_fitted);
    if (m_picture != NULL)
        SDL_FreeSurface(m_picture);
    m_fitted = NULL;
    m_picture = NULL;
}

void CImageViewer::show(const std::size_t index)
{
    // The picture shown goes first: only one is ever held.
    release();
    m_current = index;
    m_actualSize = false;
    // load reports its outcome through m_result, which renderMessage turns into the text shown.
    m_picture = Picture_utils::load(m_files[index], m_result);
    if (m_picture != NULL)
    {
        m_fitted = Picture_utils::fit(m_picture);
        // Without a fitted copy the decoded picture is dropped too, so the page reports it as too
        // big.
        if (m_fitted == NULL)
        {
            release();
            m_result = Picture_utils::T_LOAD_TOO_BIG;
        }
    }
    // The file shown is marked as a picture even when it failed to load, so isPicture never checks
    // it again.
    m_kinds[index] = kPicture;
}

bool CImageViewer::isPicture(const std::size_t index)
{
    if (m_kinds[index] == kUnknown)
        m_kinds[index] = Picture_utils::formatOf(m_files[index]) != Picture_utils::T_FORMAT_NONE
                             ? kPicture
                             : kOther;
    return m_kinds[index] == kPicture;
}

bool CImageViewer::step(const int direction)
{
    std::size_t index = m_current;
    for (;;)
    {
        // At the first or last file the walk returns false, leaving the current picture and its
        // view as they were.
        if (direction < 0 ? index == 0 : index + 1 >= m_files.size())
            return false;
        index = direction < 0 ? index - 1 : index + 1;
        // Files that are not pictures are passed over; each is looked at only once thanks to the
        // cache.
        if (isPicture(index))
            break;
    }
    show(index);
    return true;
}

bool CImageViewer::toggleSize()
{
    if (m_picture == NULL)
        return false;
    // Each toggle, either way, recentres the view, so returning to 1:1 never resumes an earlier
    // pan.
    m_actualSize = !m_actualSize;
    // At 1:1 the view starts on the picture's middle.
    m_viewX = clampView((m_picture->w - Screen::kWidth) / 2, m_picture->w, Screen::kWidth);
    m_viewY = clampView((m_picture->h - Screen::kHeight) / 2, m_picture->h, Screen::kHeight);
    return true;
}

bool CImageViewer::pan(const int dx, const int dy)
{
    if (m_picture == NULL || !m_actualSize)
        return false;
    const int x = clampView(m_viewX + dx, m_picture->w, Screen::kWidth);
    const int y = clampView(m_viewY + dy, m_picture->h, Screen::kHeight);
    // False when clamping kept the view where it was, at an edge, so nothing needs redrawing.
    if (x == m_viewX && y == m_viewY)
        return false;
    m_viewX = x;
    m_viewY = y;
    return true;
}

void CImageViewer::render(const bool) const
{
    SDL_Surface* screen = Globals::g_screen;
    if (m_picture == NULL)
    {
        renderMessage();
        return;
    }
    if (!m_actualSize)
    {
        SDL_utils::applySurface(0, 0, m_fitted, screen);
        return;
    }
    // Cleared first because a side shorter than the screen leaves black bands around the picture.
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect clip;
    clip.x = static_cast<Sint16>(m_viewX);
    clip.y = static_cast<Sint16>(m_viewY);
    // The source is the view's corner plus at most one screen; a shorter side is drawn whole and
    // centred by the offsets below.
    clip.w = static_cast<Uint16>(std::min(m_picture->w, Screen::kWidth));
    clip.h = static_cast<Uint16>(std::min(m_picture->h, Screen::kHeight));
    SDL_utils::applySurface(static_cast<Sint16>((Screen::kWidth - clip.w) / 2),
                            static_cast<Sint16>((Screen::kHeight - clip.h) / 2), m_picture, screen,
                            &clip);
}

void CImageViewer::renderMessage() const
{
    SDL_Surface* screen = Globals::g_screen;
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect bar = {0, 0, Screen::kWidth, kTitleBarHeight};
    SDL_FillRect(screen, &bar, Screen::map(screen->format, Screen::kFrame));
    TTF_Font* font = CResourceManager::instance()->getFont();
    if (font == NULL || m_current >= m_files.size())
        return;
    SDL_utils::applyText(kTitleX, kTitleY, screen, font, File_utils::baseName(m_files[m_current]),
                         Globals::g_colorTextTitle, SDL_utils::T_TEXT_ALIGN_LEFT);
    SDL_utils::applyText(Screen::kWidth / 2, Screen::kHeight / 2 - TTF_FontHeight(font) / 2, screen,
                         font, Picture_utils::message(m_result), Globals::g_colorTextTitle,
                         SDL_utils::T_TEXT_ALIGN_CENTER);
}

bool CImageViewer::isFullScreen() const
{
    return true;
}

bool CImageViewer::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    switch (event.key.keysym.sym)
    {
    case SDLK_LCTRL:
        return toggleSize();
    case SDLK_UP:
        return pan(0, -kPanStep);
    case SDLK_DOWN:
        return pan(0, kPanStep);
    case SDLK_LEFT:
        return pan(-kPanStep, 0);
    case SDLK_RIGHT:
        return pan(kPanStep, 0);
    case SDLK_TAB:
        return step(-1);
    case SDLK_BACKSPACE:
        return step(1);
    case SDLK_LALT:
        m_retVal = -1;
        return true;
    default:
        return false;
    }
}

bool CImageViewer::keyHold()
{
    const Uint8* keys = SDL_GetKeyState(NULL);
    switch (m_lastPressed)
    {
    case SDLK_UP:
        // A held arrow pans again only on the repeats tick lets through; && skips the pan
        // otherwise.
        return tick(keys[SDLK_UP]) && pan(0, -kPanStep);
    case SDLK_DOWN:
        return tick(keys[SDLK_DOWN]) && pan(0, kPanStep);
    case SDLK_LEFT:
        return tick(keys[SDLK_LEFT]) && pan(-kPanStep, 0);
    case SDLK_RIGHT:
        return tick(keys[SDLK_RIGHT]) && pan(kPanStep, 0);
    default:
        return false;
    }
}

std::size_t CImageViewer::getCurrent() const
{
    return m_current;
}

Picture_utils::T_LOAD CImageViewer::getLoadResult() const
{
    return m_result;
}

SDL_Surface* CImageViewer::getPicture() const
{
    return m_picture;
}

bool CImageViewer::isActualSize() const
{
    return m_actualSize;
}

int CImageViewer::getViewX() const
{
    return m_viewX;
}

int CImageViewer::getViewY() const
{
    return m_viewY;
}
