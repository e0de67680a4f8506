#include "CProgressWindow.h"

#include <sstream>

#include "CResourceManager.h"
#include "Globals.h"
#include "ProgressBox_utils.h"
#include "SDL_utils.h"
#include "Screen.h"

namespace
{
// The box: five rows (title band, item number, name, bar, amounts).
const int kNbRows = 5;
const int kBarHeight = 9;

// Shown while the operation writes its changes to the device.
const char kCannotStop[] = "Cannot be stopped";

} // namespace

CProgressWindow::CProgressWindow(COperation& operation, const std::function<void()>& answerQuestion)
    : CWindow(), m_operation(operation), m_answerQuestion(answerQuestion), m_pacing(SDL_GetTicks()),
      m_font(CResourceManager::instance()->getFont()), m_stoppedForShutdown(false)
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
    case COperation::T_KIND_EXTRACT:
        return "Extracting";
    case COperation::T_KIND_DISK_USED:
    default:
        return "Measuring";
    }
}

std::string CProgressWindow::titleOf(const COperation::T_KIND kind, const COperation::T_PHASE phase)
{
    switch (phase)
    {
    case COperation::T_PHASE_CLEANING:
        return "Cleaning up";
    case COperation::T_PHASE_SYNCING:
        return "Writing to the card...";
    case COperation::T_PHASE_RUNNING:
    default:
        return verbOf(kind);
    }
}

bool CProgressWindow::isShown() const
{
    return m_pacing.isShown();
}

void CProgressWindow::render(const bool focus) const
{
    static_cast<void>(focus);
    using namespace ProgressBox_utils;
    using File_utils::grouped;
    if (!m_pacing.isShown())
    {
        if (m_operation.getKind() == COperation::T_KIND_DISK_USED)
            SDL_utils::drawPleaseWait();
        return;
    }
    if (m_operation.getState() == COperation::T_STATE_QUESTION)
        return;
    const COperation::T_PROGRESS& progress = m_operation.getProgress();
    drawBox(kNbRows);
    drawLine(m_font, kNbRows, 0, titleOf(m_operation.getKind(), progress.phase),
             Globals::g_colorTextTitle);

    std::ostringstream item;
    item << "Item " << grouped(progress.item == 0 ? 1 : progress.item) << " of "
         << grouped(progress.nbItems);
    drawLine(m_font, kNbRows, 1, item.str(), Globals::g_colorTextNormal);
    // While the changes are written to the device, the user is told that B
    // does nothing now, in place of the item's name.
    drawLine(m_font, kNbRows, 2,
             progress.phase == COperation::T_PHASE_SYNCING ? kCannotStop : progress.name,
             Globals::g_colorTextNormal);

    // The bar: a frame with the part done filled in.
    const SDL_Rect bar =
        rect(kTextX, top(kNbRows) + 2 + 3 * kLineHeight + 3, kTextWidth, kBarHeight);
    fill(bar, Screen::kFrame);
    fill(rect(bar.x + 1, bar.y + 1, bar.w - 2, bar.h - 2), Screen::kBody);
    if (progress.totalKnown && progress.total > 0)
    {
        const File_utils::T_SIZE done =
            progress.done < progress.total ? progress.done : progress.total;
        const int width = static_cast<int>((bar.w - 2) * done / progress.total);
        fill(rect(bar.x + 1, bar.y + 1, width, bar.h - 2), Screen::kBarFocus);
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
    drawLine(m_font, kNbRows, 4, amounts, Globals::g_colorTextNormal);
}

bool CProgressWindow::hidesEndedWindows() const
{
    return true;
}

bool CProgressWindow::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    if (event.key.keysym.sym != SDLK_LALT || !m_pacing.isShown() ||
        m_operation.getState() != COperation::T_STATE_RUNNING || !m_operation.canStop())
        return false;
    // The running command goes on while the user decides; no other starts.
    m_operation.hold(true);
    const bool stop = ProgressBox_utils::askStop();
    m_operation.hold(false);
    if (stop)
        m_operation.stop();
    return true;
}

bool CProgressWindow::askPending()
{
    if (m_operation.getState() != COperation::T_STATE_QUESTION)
        return false;
    m_answerQuestion();
    // The question was drawn over the window: it is drawn again.
    return true;
}

void CProgressWindow::shutDown()
{
    // Stopped once: the operation remembers it, also while it writes to the
    // device, and the loop goes on until it reports done. A rename that is
    // half of a change of case must be let finish, or the entry would keep
    // its temporary name.
    if (m_stoppedForShutdown || m_operation.getKind() == COperation::T_KIND_RENAME)
        return;
    m_stoppedForShutdown = true;
    m_operation.stop();
}

bool CProgressWindow::update()
{
    const COperation::T_STATE state = m_operation.update();
    if (state == COperation::T_STATE_DONE)
    {
        m_retVal = 1;
        return false;
    }
    // The question is asked by askPending in this window's next frame.
    if (state == COperation::T_STATE_QUESTION)
        return false;
    return m_pacing.due(SDL_GetTicks());
}

void CProgressWindow::waitFrame(const Uint32 ms)
{
    const Uint32 until = SDL_GetTicks() + ms;
    for (;;)
    {
        const Uint32 now = SDL_GetTicks();
        if (now >= until)
            return;
        if (!m_operation.waitForCommand(static_cast<int>(until - now)))
        {
            SDL_Delay(until - now);
            return;
        }
        // Done or asking: the next frame comes at once to show it.
        if (m_operation.update() != COperation::T_STATE_RUNNING)
            return;
    }
}
