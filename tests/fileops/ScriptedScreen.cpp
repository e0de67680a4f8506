/*
 * A full-screen window that, when rendered under a dialog, captures that dialog's picture and
 * answers it with the next scripted list of keys. Each render clears the background and skips
 * itself and the progress, check and listing windows. Otherwise it renders the top window, copies
 * the screen into m_pictures and clears it again. Tests build a dialog's expected picture with
 * expectedPicture and compare it with samePixels. The destructor frees the captured surfaces.
 */
#include "ScriptedScreen.h"

#include <cstring>

#include "CCheckWindow.h"
#include "CDialog.h"
#include "CListingWindow.h"
#include "CProgressWindow.h"
#include "Globals.h"
#include "TestSupport.h"

namespace
{
// Plain background under the dialogs, the same for both pictures.
void clearBackground()
{
    TestSupport::clearScreen(0, 64, 0);
}

SDL_Surface* copyOfScreen()
{
    return SDL_ConvertSurface(Globals::g_screen, Globals::g_screen->format, SDL_SWSURFACE);
}
} // namespace

ScriptedScreen::ScriptedScreen(const std::vector<T_ANSWER>& answers) : m_answers(answers) {}

ScriptedScreen::~ScriptedScreen()
{
    for (std::size_t i = 0; i < m_pictures.size(); ++i)
        SDL_FreeSurface(m_pictures[i]);
}

std::size_t ScriptedScreen::getNbDialogs() const
{
    return m_pictures.size();
}

SDL_Surface* ScriptedScreen::getPicture(const std::size_t i) const
{
    // NULL for an index past the captured dialogs.
    return i < m_pictures.size() ? m_pictures[i] : NULL;
}

void ScriptedScreen::render(const bool) const
{
    clearBackground();
    const CWindow* top = Globals::g_windows.back();
    // The progress window of an operation and the windows of the checks
    // before it and of an archive's listing are no dialogs: they take no
    // answer.
    if (top == this || dynamic_cast<const CProgressWindow*>(top) != NULL ||
        dynamic_cast<const CCheckWindow*>(top) != NULL ||
        dynamic_cast<const CListingWindow*>(top) != NULL)
        return;
    top->render(true);
    m_pictures.push_back(copyOfScreen());
    clearBackground();

    // The n-th captured dialog takes the n-th list of keys; once the lists run out, each further
    // dialog gets SDLK_LALT.
    const std::size_t index = m_pictures.size() - 1;
    if (index < m_answers.size())
    {
        for (std::size_t i = 0; i < m_answers[index].size(); ++i)
            TestSupport::pushKeyDown(m_answers[index][i]);
    }
    else
    {
        TestSupport::pushKeyDown(SDLK_LALT);
    }
}

bool ScriptedScreen::isFullScreen() const
{
    return true;
}

// The caller owns the returned surface. The dialog lives in its own block, so it is destroyed
// before the background is cleared again.
SDL_Surface* ScriptedScreen::expectedPicture(const std::string& title,
                                             const std::vector<std::string>& labels,
                                             const std::vector<std::string>& options)
{
    clearBackground();
    SDL_Surface* picture = NULL;
    {
        // A message box (one "OK") wraps its lines, as CDialog::showMessage
        // builds it.
        const bool message = options.size() == 1 && options[0] == "OK";
        CDialog dialog(title, 0, 0);
        for (std::size_t i = 0; i < labels.size(); ++i)
            dialog.addLabel(labels[i], message ? CDialog::T_FIT_WRAP : CDialog::T_FIT_SHORTEN);
        for (std::size_t i = 0; i < options.size(); ++i)
            dialog.addOption(options[i]);
        dialog.init();
        dialog.render(true);
        picture = copyOfScreen();
    }
    clearBackground();
    return picture;
}

bool ScriptedScreen::samePixels(SDL_Surface* a, SDL_Surface* b)
{
    // Missing surfaces, different sizes or different pixel widths count as different.
    if (a == NULL || b == NULL || a->w != b->w || a->h != b->h ||
        a->format->BytesPerPixel != b->format->BytesPerPixel)
        return false;
    // Only w × bytes per pixel of each row are compared, since a row's pitch may include padding.
    // Each surface's rows are found through its own pitch.
    const std::size_t rowBytes = static_cast<std::size_t>(a->w) * a->format->BytesPerPixel;
    SDL_LockSurface(a);
    SDL_LockSurface(b);
    bool same = true;
    for (int y = 0; y < a->h && same; ++y)
    {
        same = memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                      static_cast<const Uint8*>(b->pixels) + y * b->pitch, rowBytes) == 0;
    }
    SDL_UnlockSurface(b);
    SDL_UnlockSurface(a);
    return same;
}
