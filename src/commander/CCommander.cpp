#include "CCommander.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "CDialog.h"
#include "CImageViewer.h"
#include "CKeyboard.h"
#include "CResourceManager.h"
#include "CScreenUser.h"
#include "CViewer.h"
#include "Extract_utils.h"
#include "File_utils.h"
#include "Globals.h"
#include "Operation_utils.h"
#include "Picture_utils.h"
#include "SDL_utils.h"
#include "Screen.h"

namespace
{
// Cursor steps of the page keys.
const unsigned char kPageStep = 13;
// Largest file the viewer opens: 16 MiB.
const File_utils::T_SIZE kViewLimit = CViewer::kMaxFileSize;

// True when both paths name the same directory, also through different
// spellings (a link to it, a doubled slash).
bool sameDirectory(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat infoA;
    struct stat infoB;
    return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}
} // namespace

CCommander::CCommander(const std::string& pathLeft, const std::string& pathRight)
    : CWindow(), m_panelLeft(pathLeft, Screen::kLeftPanelX),
      // Both panels usually start in the same directory: it is read once.
      m_panelRight(pathRight == pathLeft ? CPanel(m_panelLeft, Screen::kRightPanelX)
                                         : CPanel(pathRight, Screen::kRightPanelX)),
      m_panelSource(&m_panelLeft), m_panelTarget(&m_panelRight),
      m_background(
          CResourceManager::instance()->getSurface(CResourceManager::T_SURFACE_BACKGROUND)),
      m_markStuck(false)
{
}

CCommander::~CCommander() {}

void CCommander::render(const bool focus) const
{
    SDL_utils::applySurface(0, 0, m_background, Globals::g_screen);
    m_panelLeft.render(focus && m_panelSource == &m_panelLeft);
    m_panelRight.render(focus && m_panelSource == &m_panelRight);
}

bool CCommander::isFullScreen() const
{
    return true;
}

bool CCommander::keyPress(const SDL_Event& event)
{
    CWindow::keyPress(event);
    switch (event.key.keysym.sym)
    {
    case SDLK_UP:
        return m_panelSource->moveCursorUp(1);
    case SDLK_DOWN:
        return m_panelSource->moveCursorDown(1);
    case SDLK_TAB:
        return m_panelSource->moveCursorUp(kPageStep);
    case SDLK_BACKSPACE:
        return m_panelSource->moveCursorDown(kPageStep);
    case SDLK_LEFT:
        if (m_panelSource == &m_panelLeft)
            return false;
        m_panelSource = &m_panelLeft;
        m_panelTarget = &m_panelRight;
        return true;
    case SDLK_RIGHT:
        if (m_panelSource == &m_panelRight)
            return false;
        m_panelSource = &m_panelRight;
        m_panelTarget = &m_panelLeft;
        return true;
    case SDLK_ESCAPE:
        return markAndStep();
    case SDLK_RETURN:
        // A directory is shown in the other panel; for a file or "..",
        // the other panel shows this panel's directory.
        if (m_panelSource->isDirectoryHighlighted() && m_panelSource->getHighlightedItem() != "..")
            return m_panelTarget->open(m_panelSource->getHighlightedItemFull());
        return m_panelTarget->open(m_panelSource->getCurrentPath());
    case SDLK_LCTRL:
        if (m_panelSource->isDirectoryHighlighted())
            return m_panelSource->open();
        openFileMenu();
        return true;
    case SDLK_LALT:
        return m_panelSource->goToParentDir();
    case SDLK_LSHIFT:
        if (openSystemMenu())
        {
            // A new directory: the other panel is read again too when it
            // shows the same directory.
            m_panelSource->refresh();
            if (sameDirectory(m_panelSource->getCurrentPath(), m_panelTarget->getCurrentPath()))
                m_panelTarget->refresh();
        }
        return true;
    case SDLK_SPACE:
        return operationOnSelection();
    default:
        return false;
    }
}

bool CCommander::keyHold()
{
    const Uint8* keys = SDL_GetKeyState(NULL);
    switch (m_lastPressed)
    {
    case SDLK_UP:
        return tick(keys[SDLK_UP]) && m_panelSource->moveCursorUp(1);
    case SDLK_DOWN:
        return tick(keys[SDLK_DOWN]) && m_panelSource->moveCursorDown(1);
    case SDLK_TAB:
        return tick(keys[SDLK_TAB]) && m_panelSource->moveCursorUp(kPageStep);
    case SDLK_BACKSPACE:
        return tick(keys[SDLK_BACKSPACE]) && m_panelSource->moveCursorDown(kPageStep);
    case SDLK_ESCAPE:
        // Held on the last entry, the mark is toggled once, not on every
        // repeat: a repeat that cannot move on leaves it as it is.
        return tick(keys[SDLK_ESCAPE]) && !m_markStuck && markAndStep();
    default:
        return false;
    }
}

bool CCommander::markAndStep()
{
    const unsigned int before = m_panelSource->getHighlightedIndex();
    const bool changed = m_panelSource->addToSelectList(true);
    m_markStuck = m_panelSource->getHighlightedIndex() == before;
    return changed;
}

bool CCommander::operationOnSelection()
{
    // With nothing selected, the highlighted entry is selected for the menu.
    if (m_panelSource->getSelectList().empty() && m_panelSource->getHighlightedItem() != "..")
        m_panelSource->addToSelectList(false);
    if (m_panelSource->getSelectList().empty())
        return false;
    if (openOperationMenu())
    {
        m_panelSource->refresh();
        m_panelTarget->refresh();
    }
    else if (m_panelSource->getSelectList().size() == 1 &&
             *m_panelSource->getSelectList().begin() == m_panelSource->getHighlightedIndex())
    {
        // Nothing was done: undo the selection made for the menu.
        m_panelSource->selectNone();
    }
    return true;
}

void CCommander::viewPicture()
{
    // The folder's files in the panel's order; the viewer looks at their
    // first bytes only when it comes to them.
    std::vector<std::string> files;
    std::vector<unsigned int> indexes;
    std::size_t first = 0;
    const unsigned int highlighted = m_panelSource->getHighlightedIndex();
    for (unsigned int i = 0; i < m_panelSource->getNbEntries(); ++i)
    {
        if (m_panelSource->isDirectoryAt(i))
            continue;
        if (i == highlighted)
            first = files.size();
        files.push_back(m_panelSource->getItemFull(i));
        indexes.push_back(i);
    }
    if (files.empty())
        return;
    const char* refusal = NULL;
    {
        CImageViewer viewer(files, first);
        if (viewer.getPicture() == NULL)
            refusal = Picture_utils::message(viewer.getLoadResult());
        else
            viewer.execute();
        m_panelSource->highlight(indexes[viewer.getCurrent()]);
    }
    if (refusal != NULL)
        CDialog::showMessage("Error:", std::vector<std::string>(1, refusal));
}

Sint16 CCommander::menuY() const
{
    return static_cast<Sint16>(Screen::kRowHeight * m_panelSource->getHighlightedIndexRelative() +
                               Screen::kFirstRowY);
}

std::string CCommander::joinToSource(const std::string& name) const
{
    const std::string& path = m_panelSource->getCurrentPath();
    return (path == "/" ? path : path + "/") + name;
}

bool CCommander::openOperationMenu()
{
    std::vector<std::string> paths;
    m_panelSource->getSelectList(paths);
    const bool single = paths.size() == 1;
    const bool fromLeft = m_panelSource == &m_panelLeft;

    // The options are numbered from 1; "Rename" only exists for one entry
    // (0 is never an answer).
    const int copy = 1;
    const int move = 2;
    const int rename = single ? 3 : 0;
    const int remove = single ? 4 : 3;
    const int diskUsed = single ? 5 : 4;

    std::ostringstream title;
    title << paths.size() << " selected:";
    int answer = 0;
    {
        CDialog menu(title.str(), 0, menuY());
        menu.addOption(fromLeft ? "Copy >" : "< Copy");
        menu.addOption(fromLeft ? "Move >" : "< Move");
        if (single)
            menu.addOption("Rename");
        menu.addOption("Delete");
        menu.addOption("Disk used");
        menu.init();
        for (;;)
        {
            answer = menu.execute();
            if (answer != remove)
                break;
            // Confirmation beside the menu, level with the "Delete" line.
            CDialog question("", menu.getX() + menu.getImage()->w - 2,
                             // Below the frame and the title row.
                             menu.getY() + 2 +
                                 Screen::kRowHeight * (menu.getHighlightedIndex() + 1));
            question.addOption("Yes");
            question.addOption("No");
            question.init();
            if (question.execute() == 1)
                break;
        }
    }

    // The operations talk to the user on the screen.
    CScreenUser user;
    if (answer == copy)
        Operation_utils::copyFile(user, paths, m_panelTarget->getCurrentPath());
    else if (answer == move)
        Operation_utils::moveFile(user, paths, m_panelTarget->getCurrentPath());
    else if (answer == remove)
        Operation_utils::removeFile(user, paths);
    else if (answer == diskUsed)
        Operation_utils::diskUsed(user, paths);
    else if (answer == rename)
    {
        // The entry renamed is the one selected, which the title counted:
        // marking moves the cursor on, so it is often not the highlighted
        // one. ".." is never selected, so it is never renamed.
        const std::string& oldPath = paths.front();
        const std::string oldName = File_utils::baseName(oldPath);
        // The keyboard stays on the stack while the rename runs, so that its
        // overwrite question is drawn over it.
        CKeyboard keyboard(oldName);
        if (keyboard.execute() != 1 || keyboard.getInputText().empty() ||
            keyboard.getInputText() == oldName)
            return false;
        Operation_utils::renameFile(user, oldPath, joinToSource(keyboard.getInputText()));
        return true;
    }
    return answer == copy || answer == move || answer == remove;
}

bool CCommander::openSystemMenu()
{
    int answer = 0;
    {
        CDialog menu("System:", 0, menuY());
        menu.addOption("Select all");
        menu.addOption("Select none");
        menu.addOption("New directory");
        menu.addOption("Disk info");
        menu.addOption("Quit");
        menu.init();
        answer = menu.execute();
    }
    CScreenUser user;
    switch (answer)
    {
    case 1:
        m_panelSource->selectAll();
        break;
    case 2:
        m_panelSource->selectNone();
        break;
    case 3:
    {
        CKeyboard keyboard("");
        if (keyboard.execute() != 1 || keyboard.getInputText().empty())
            return false;
        Operation_utils::makeDirectory(user, joinToSource(keyboard.getInputText()));
        return true;
    }
    case 4:
        Operation_utils::diskInfo(user);
        break;
    case 5:
        // Ends the main screen's loop at the end of this frame.
        m_retVal = -1;
        break;
    default:
        break;
    }
    return false;
}

void CCommander::openFileMenu()
{
    int answer = 0;
    // An archive may be extracted into this panel's directory or the other's.
    const bool archive = Extract_utils::isArchive(m_panelSource->getHighlightedItem());
    const std::string here = m_panelSource->getCurrentPath();
    const std::string there = m_panelTarget->getCurrentPath();
    {
        CDialog menu(m_panelSource->getHighlightedItem() + ":", 0, menuY());
        menu.addOption("View");
        menu.addOption("Execute");
        if (archive)
        {
            menu.addOption("Extract here");
            if (!sameDirectory(here, there))
                menu.addOption("Extract to " + there);
        }
        menu.init();
        answer = menu.execute();
    }
    const std::string path = m_panelSource->getHighlightedItemFull();
    if (answer == 3 || answer == 4)
    {
        const std::string& destination = answer == 3 ? here : there;
        CScreenUser user;
        Extract_utils::extract(user, path, destination);
        // The panels that show the destination show what came.
        for (CPanel* panel : {m_panelSource, m_panelTarget})
        {
            if (sameDirectory(panel->getCurrentPath(), destination))
                panel->refresh();
        }
    }
    if (answer == 1 && Picture_utils::formatOf(path) != Picture_utils::T_FORMAT_NONE)
    {
        viewPicture();
    }
    else if (answer == 1)
    {
        // The viewer reads only regular files and stops one byte past the
        // limit, so a pipe, a device or an endless file under /proc is
        // refused instead of blocking or filling the memory.
        const char* refusal = NULL;
        if (File_utils::getFileSize(path) > kViewLimit)
            refusal = "File is too big!";
        else
        {
            CViewer viewer(path);
            if (viewer.getReadResult() == CViewer::T_READ_TOO_BIG)
                refusal = "File is too big!";
            else if (viewer.getReadResult() == CViewer::T_READ_NOT_REGULAR)
                refusal = "File cannot be viewed!";
            else
                viewer.execute();
        }
        if (refusal != NULL)
            CDialog::showMessage("Error:", std::vector<std::string>(1, refusal));
    }
    else if (answer == 2)
    {
        // Checked while the screen is still up: a file that cannot run
        // would otherwise end the program with the shell's error, unseen.
        const std::string problem = File_utils::executeProblem(path);
        if (!problem.empty())
        {
            std::cerr << "Error executing file " << path << ": " << problem << std::endl;
            CDialog::showMessage(
                "Error:",
                std::vector<std::string>{"Cannot execute " + File_utils::baseName(path), problem});
            return;
        }
        File_utils::executeFile(path, SDL_utils::hastalavista);
        // Neither the file nor a restart of the program could start, and SDL
        // is down already: nothing can be drawn any more.
        std::exit(1);
    }
}
