#include "CProgressWindow.h"

#include <sstream>

#include "CDialog.h"
#include "CResourceManager.h"
#include "Globals.h"
#include "SDL_utils.h"

namespace
{
// An operation that ends sooner never shows the window.
const Uint32 kShowAfterMs = 300;
// Longest time between two drawings while the window shows.
const Uint32 kRedrawEveryMs = 200;
// Part of a frame spent waiting on the running command, so that the next
// command starts as soon as one ends rather than at the next frame.
const Uint32 kWaitInFrameMs = 20;

// Layout: a box of five 15-pixel rows (title band, item number, name, bar,
// amounts) in a 2-pixel frame, centred on the screen.
const int kLineHeight = 15;
const int kWidth = 280;
const int kHeight = 5 * kLineHeight + 4;
const int kX = (320 - kWidth) / 2;
const int kY = (240 - kHeight) / 2;
const int kTextX = kX + 10;
const int kTextWidth = kWidth - 20;
const int kBarHeight = 9;

SDL_Rect rect(const int x, const int y, const int w, const int h)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w > 0 ? w : 0);
    r.h = static_cast<Uint16>(h > 0 ? h : 0);
    return r;
}

void fill(const SDL_Rect& area, const Uint8 r, const Uint8 g, const Uint8 b)
{
    SDL_Rect copy = area;
    SDL_FillRect(Globals::g_screen, &copy, SDL_MapRGB(Globals::g_screen->format, r, g, b));
}

// Draws a line of text at the row's top, cut at the box's inner width.
void drawLine(TTF_Font* font, const int row, const std::string& text, const SDL_Color& color)
{
    SDL_Surface* image = SDL_utils::renderText(font, text, color);
    if (image == NULL)
        return;
    SDL_Rect clip = rect(0, 0, kTextWidth, image->h);
    const int top = row == 0 ? 3 : 4;
    SDL_utils::applySurface(kTextX, static_cast<Sint16>(kY + top + kLineHeight * row), image,
                            Globals::g_screen, &clip);
    SDL_FreeSurface(image);
}

std::string grouped(const File_utils::T_SIZE value)
{
    std::ostringstream digits;
    digits << value;
    std::string text = digits.str();
    File_utils::formatSize(text);
    return text;
}

// The "Please wait..." notice, drawn as SDL_utils::pleaseWait draws it.
void drawNotice(TTF_Font* font)
{
    SDL_Surface* text = SDL_utils::renderText(font, "Please wait...", Globals::g_colorTextNormal);
    if (text == NULL)
        return;
    const SDL_Rect outer =
        rect((300 - text->w) / 2, (231 - text->h) / 2, text->w + 20, text->h + 9);
    fill(outer, 102, 85, 74);
    fill(rect(outer.x + 2, outer.y + 2, outer.w - 4, outer.h - 4), 255, 255, 255);
    SDL_utils::applySurface(static_cast<Sint16>((320 - text->w) / 2),
                            static_cast<Sint16>((240 - text->h) / 2), text, Globals::g_screen);
    SDL_FreeSurface(text);
}
} // namespace

CProgressWindow::CProgressWindow(COperation& operation)
    : CWindow(), m_operation(operation), m_startTicks(SDL_GetTicks()), m_lastDraw(0),
      m_shown(false), m_font(CResourceManager::instance()->getFont())
{
}

CProgressWindow::~CProgressWindow() {}

std::string CProgressWindow::verbOf(const COperation::T_KIND kind)
{
    switch (kind)
    {
    case COperation::T_KIND_COPY:
        return "Copying";
    case COperation::T_KIND_MOVE:
        return "Moving";
    case COperation::T_KIND_RENAME:
        return "Renaming";
    case COperation::T_KIND_DELETE:
        return "Deleting";
    case COperation::T_KIND_MKDIR:
        return "Creating";
    case COperation::T_KIND_DISK_USED:
    default:
        return "Measuring";
    }
}

bool CProgressWindow::isShown() const
{
    return m_shown;
}

void CProgressWindow::render(const bool focus) const
{
    static_cast<void>(focus);
    if (!m_shown)
    {
        if (m_operation.getKind() == COperation::T_KIND_DISK_USED)
            drawNotice(m_font);
        return;
    }
    const COperation::T_PROGRESS& progress = m_operation.getProgress();
    fill(rect(kX, kY, kWidth, kHeight), 102, 85, 74);
    fill(rect(kX + 2, kY + 2 + kLineHeight, kWidth - 4, kHeight - 4 - kLineHeight), 255, 255, 255);
    drawLine(m_font, 0, verbOf(m_operation.getKind()), Globals::g_colorTextTitle);

    std::ostringstream item;
    item << "Item " << grouped(progress.item == 0 ? 1 : progress.item) << " of "
         << grouped(progress.nbItems);
    drawLine(m_font, 1, item.str(), Globals::g_colorTextNormal);
    drawLine(m_font, 2, progress.name, Globals::g_colorTextNormal);

    // The bar: a frame with the part done filled in.
    const SDL_Rect bar = rect(kTextX, kY + 2 + 3 * kLineHeight + 3, kTextWidth, kBarHeight);
    fill(bar, 102, 85, 74);
    fill(rect(bar.x + 1, bar.y + 1, bar.w - 2, bar.h - 2), 255, 255, 255);
    if (progress.totalKnown && progress.total > 0)
    {
        const File_utils::T_SIZE done =
            progress.done < progress.total ? progress.done : progress.total;
        const int width = static_cast<int>((bar.w - 2) * done / progress.total);
        fill(rect(bar.x + 1, bar.y + 1, width, bar.h - 2), 232, 152, 80);
    }

    std::string amounts;
    if (progress.totalKnown)
        amounts = grouped(progress.done) + " of " + grouped(progress.total);
    else
        amounts = grouped(progress.done);
    if (progress.unit == COperation::T_UNIT_ENTRIES)
        amounts += " entries";
    else if (progress.unit == COperation::T_UNIT_NONE)
        amounts += " items";
    drawLine(m_font, 4, amounts, Globals::g_colorTextNormal);
}

bool CProgressWindow::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    if (event.key.keysym.sym != SDLK_LALT || !m_shown ||
        m_operation.getState() != COperation::T_STATE_RUNNING)
        return false;
    // The running command goes on while the user decides; no other starts.
    m_operation.hold(true);
    int answer = 0;
    {
        CDialog question("Question:", 0, 0);
        question.addLabel("Stop?");
        question.addOption("Yes");
        question.addOption("No");
        question.init();
        answer = question.execute();
    }
    m_operation.hold(false);
    if (answer == 1)
        m_operation.stop();
    return true;
}

bool CProgressWindow::update()
{
    const Uint32 until = SDL_GetTicks() + kWaitInFrameMs;
    COperation::T_STATE state = m_operation.update();
    for (;;)
    {
        if (state != COperation::T_STATE_RUNNING)
        {
            m_retVal = state == COperation::T_STATE_DONE ? kResultDone : kResultQuestion;
            return false;
        }
        const Uint32 now = SDL_GetTicks();
        if (now >= until || !m_operation.waitForCommand(static_cast<int>(until - now)))
            break;
        state = m_operation.update();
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
