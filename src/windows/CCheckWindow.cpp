#include "CCheckWindow.h"

#include <sstream>

#include "CDialog.h"
#include "CResourceManager.h"
#include "File_utils.h"
#include "Globals.h"
#include "SDL_utils.h"

namespace
{
// A check that ends sooner never shows the window.
const Uint32 kShowAfterMs = 300;
// Longest time between two drawings while the window shows.
const Uint32 kRedrawEveryMs = 200;
// Time given to the check in one frame of 33 ms.
const unsigned int kStepMs = 20;

// Layout of the progress window: a title band and two lines in a 2-pixel
// frame, centred on the screen.
const int kLineHeight = 15;
const int kWidth = 280;
const int kHeight = 3 * kLineHeight + 4;
const int kX = (320 - kWidth) / 2;
const int kY = (240 - kHeight) / 2;
const int kTextX = kX + 10;
const int kTextWidth = kWidth - 20;

void fill(const int x, const int y, const int w, const int h, const Uint8 r, const Uint8 g,
          const Uint8 b)
{
    SDL_Rect area;
    area.x = static_cast<Sint16>(x);
    area.y = static_cast<Sint16>(y);
    area.w = static_cast<Uint16>(w);
    area.h = static_cast<Uint16>(h);
    SDL_FillRect(Globals::g_screen, &area, SDL_MapRGB(Globals::g_screen->format, r, g, b));
}

// Draws a line of text at the row's top, cut at the box's inner width.
void drawLine(TTF_Font* font, const int row, const std::string& text, const SDL_Color& color)
{
    SDL_Surface* image = SDL_utils::renderText(font, text, color);
    if (image == NULL)
        return;
    SDL_Rect clip;
    clip.x = 0;
    clip.y = 0;
    clip.w = static_cast<Uint16>(kTextWidth);
    clip.h = static_cast<Uint16>(image->h);
    const int top = row == 0 ? 3 : 4;
    SDL_utils::applySurface(kTextX, static_cast<Sint16>(kY + top + kLineHeight * row), image,
                            Globals::g_screen, &clip);
    SDL_FreeSurface(image);
}
} // namespace

CCheckWindow::CCheckWindow(CTransferCheck& check)
    : CWindow(), m_check(check), m_startTicks(SDL_GetTicks()), m_lastDraw(0), m_shown(false),
      m_font(CResourceManager::instance()->getFont())
{
}

CCheckWindow::~CCheckWindow() {}

bool CCheckWindow::isShown() const
{
    return m_shown;
}

void CCheckWindow::render(const bool focus) const
{
    static_cast<void>(focus);
    if (!m_shown)
        return;
    fill(kX, kY, kWidth, kHeight, 102, 85, 74);
    fill(kX + 2, kY + 2 + kLineHeight, kWidth - 4, kHeight - 4 - kLineHeight, 255, 255, 255);
    drawLine(m_font, 0, "Checking", Globals::g_colorTextTitle);
    std::ostringstream count;
    count << m_check.getNbEntries();
    std::string entries = count.str();
    File_utils::formatSize(entries);
    drawLine(m_font, 1, entries + " entries", Globals::g_colorTextNormal);
    drawLine(m_font, 2, m_check.getCurrentName(), Globals::g_colorTextNormal);
}

bool CCheckWindow::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    if (event.key.keysym.sym != SDLK_LALT || !m_shown)
        return false;
    // The check waits while the user decides.
    int answer = 0;
    {
        CDialog question("Question:", 0, 0);
        question.addLabel("Stop?");
        question.addOption("Yes");
        question.addOption("No");
        question.init();
        answer = question.execute();
    }
    if (answer == 1)
        m_retVal = -1;
    return true;
}

bool CCheckWindow::update()
{
    // Windows above this one (the "Stop?" question) hold the check.
    if (Globals::g_windows.back() != this)
        return false;
    if (m_check.step(kStepMs))
    {
        m_retVal = 1;
        return false;
    }
    const Uint32 now = SDL_GetTicks();
    if (!m_shown)
    {
        if (now - m_startTicks < kShowAfterMs)
            return false;
        m_shown = true;
        m_lastDraw = now;
        return true;
    }
    if (now - m_lastDraw < kRedrawEveryMs)
        return false;
    m_lastDraw = now;
    return true;
}
