/*
 * Answers the commander's windows from a list of steps by hooking every screen flip: the
 * constructor installs onFlip, and the destructor removes it and frees the screen copies. At each
 * flip onFlip names the top window's kind and ignores frames that should not count: an unshown
 * progress or listing window, the main screen without mainLoop, or a frame with events still
 * queued. Otherwise it records a T_SEEN, and a step of the same kind advances m_next and queues
 * its keys. A mismatch, or a frame past the last step, records a gtest failure and cancels the
 * window, or throws T_STUCK for the main screen.
 */
#include "FrameScript.h"

#include <gtest/gtest.h>

#include "CCommander.h"
#include "CDialog.h"
#include "CImageViewer.h"
#include "CKeyboard.h"
#include "CListingWindow.h"
#include "CProgressWindow.h"
#include "CViewer.h"
#include "FrameHook.h"
#include "Globals.h"
#include "TestSupport.h"

namespace
{
// Tested in this order, so the first cast that succeeds decides; a window of none of these types
// is T_KIND_OTHER.
FrameScript::T_KIND kindOf(const CWindow* window)
{
    if (dynamic_cast<const CCommander*>(window) != NULL)
        return FrameScript::T_KIND_COMMANDER;
    if (dynamic_cast<const CDialog*>(window) != NULL)
        return FrameScript::T_KIND_DIALOG;
    if (dynamic_cast<const CKeyboard*>(window) != NULL)
        return FrameScript::T_KIND_KEYBOARD;
    if (dynamic_cast<const CViewer*>(window) != NULL)
        return FrameScript::T_KIND_VIEWER;
    if (dynamic_cast<const CImageViewer*>(window) != NULL)
        return FrameScript::T_KIND_PICTURE;
    return FrameScript::T_KIND_OTHER;
}

bool queueEmpty()
{
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0;
}
} // namespace

FrameScript::FrameScript(const std::vector<T_STEP>& steps, const bool mainLoop)
    : m_steps(steps), m_mainLoop(mainLoop), m_next(0)
{
    // The hook captures this; copying is declared private and the destructor removes the hook, so
    // no installed hook points at a destroyed script.
    FrameHook::install([this]() { onFlip(); });
}

FrameScript::~FrameScript()
{
    FrameHook::remove();
    for (std::size_t i = 0; i < m_seen.size(); ++i)
        SDL_FreeSurface(m_seen[i].picture);
}

bool FrameScript::finished() const
{
    return m_next == m_steps.size();
}

std::size_t FrameScript::getNbSeen() const
{
    return m_seen.size();
}

const FrameScript::T_SEEN& FrameScript::seen(const std::size_t i) const
{
    return m_seen.at(i);
}

const char* FrameScript::kindName(const T_KIND kind)
{
    static const char* const kNames[] = {"main screen", "dialog",         "keyboard",
                                         "viewer",      "picture viewer", "other"};
    // Indexed by the enum's value, so these names must follow the order of T_KIND, from 0 to 5.
    return kNames[kind];
}

void FrameScript::onFlip()
{
    if (Globals::g_windows.empty())
        return;
    const CWindow* top = Globals::g_windows.back();
    // An operation's progress window draws nothing of its own before it
    // shows (a short operation never shows it), and whether it shows at all
    // depends on how long the commands take on this machine: no step answers
    // it unless the script waits for it.
    const T_KIND kind = kindOf(top);
    const CProgressWindow* progress = dynamic_cast<const CProgressWindow*>(top);
    // A progress window counts only once it is shown and only when the next step expects it;
    // otherwise its frames pass unrecorded.
    if (progress != NULL &&
        (!progress->isShown() || m_next >= m_steps.size() || m_steps[m_next].kind != kind))
        return;
    // An archive's listing draws nothing either before its box is due.
    const CListingWindow* listing = dynamic_cast<const CListingWindow*>(top);
    if (listing != NULL && !listing->isShown())
        return;
    if (kind == T_KIND_COMMANDER && !m_mainLoop)
        return;
    // The second flip of a redraw, or keys not read yet.
    if (!queueEmpty())
        return;

    T_SEEN seen;
    seen.kind = kind;
    seen.picture = SDL_ConvertSurface(Globals::g_screen, Globals::g_screen->format, SDL_SWSURFACE);
    seen.depth = Globals::g_windows.size();
    seen.highlighted = 0;
    if (kind == T_KIND_DIALOG)
        seen.highlighted = static_cast<const CDialog*>(top)->getHighlightedIndex();
    else if (kind == T_KIND_KEYBOARD)
        seen.text = static_cast<const CKeyboard*>(top)->getInputText();
    m_seen.push_back(seen);

    const std::size_t index = m_next;
    if (index < m_steps.size() && m_steps[index].kind == kind)
    {
        ++m_next;
        for (std::size_t i = 0; i < m_steps[index].keys.size(); ++i)
            TestSupport::pushKeyDown(m_steps[index].keys[i]);
        return;
    }
    // A wrong window still uses up its step, so later steps stay matched to later windows: if step
    // 2 wanted a dialog and found a keyboard, m_next becomes 3.
    if (index < m_steps.size())
    {
        ++m_next;
        ADD_FAILURE() << "step " << index << " expected a " << kindName(m_steps[index].kind)
                      << " and found a " << kindName(kind);
    }
    else
    {
        ADD_FAILURE() << "a " << kindName(kind) << " was drawn after the last step";
    }
    if (kind == T_KIND_COMMANDER)
        throw T_STUCK();
    TestSupport::pushKeyDown(SDLK_LALT);
}
