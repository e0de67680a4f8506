#include "CPanel.h"

#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_map>

#include "CResourceManager.h"
#include "CTextCache.h"
#include "File_utils.h"
#include "Globals.h"
#include "SDL_utils.h"
#include "Screen.h"

namespace
{
// Rows shown at once, and the last row the cursor may reach below the camera.
const unsigned int kVisibleRows = 14;
const unsigned int kBottomRow = 13;
const int kRowPitch = Screen::kRowHeight;
// Top of the first row on screen.
const int kFirstRowY = Screen::kFirstRowY;
// Widest path title and widest name drawn, in pixels.
const int kPathWidth = 158;
const int kNameWidth = 140;
// Opened when the requested or the current directory cannot be listed.
const char* const kStartDirectory = "/boot/local";
// A listing that takes longer than a frame says "Please wait...".
const unsigned int kListingNoticeMs = 33;

// The directory above an absolute path ("/" above "/boot"); empty above "/".
std::string parentOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (path == "/" || slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

// True when the path names a directory (links followed).
bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when name begins with text, ASCII letters compared in either case
// (strncasecmp in the C locale, as the lister sorts), every other byte as
// it is.
bool startsWithFolded(const std::string& name, const std::string& text)
{
    return name.size() >= text.size() && strncasecmp(name.c_str(), text.c_str(), text.size()) == 0;
}

// The index of a name in a listing, through the map of its names.
bool findPlace(const std::unordered_map<std::string, unsigned int>& places, const std::string& name,
               unsigned int& index)
{
    const auto place = places.find(name);
    if (place == places.end())
        return false;
    index = place->second;
    return true;
}

// True when there is no entry of that name any more (a link counts as one).
bool hasGone(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}
} // namespace

CPanel::CPanel(const std::string& path, const Sint16 x, const CFileLister::T_ORDER& order)
    : m_camera(0), m_x(x), m_highlightedIndex(0)
{
    const CResourceManager* resources = CResourceManager::instance();
    m_iconFolder = resources->getSurface(CResourceManager::T_SURFACE_FOLDER);
    m_iconFile = resources->getSurface(CResourceManager::T_SURFACE_FILE);
    m_iconUp = resources->getSurface(CResourceManager::T_SURFACE_UP);
    m_cursorFocused = resources->getSurface(CResourceManager::T_SURFACE_CURSOR_FOCUS);
    m_cursorUnfocused = resources->getSurface(CResourceManager::T_SURFACE_CURSOR_NOFOCUS);
    m_font = resources->getFont();
    m_fileLister.setSlowNotice(
        [] {
            if (Globals::g_screen != NULL)
                SDL_utils::pleaseWait();
        },
        kListingNoticeMs);
    m_fileLister.setOrder(order);
    listWithFallback(path);
}

CPanel::CPanel(const CPanel& source, const Sint16 x)
    : m_fileLister(source.m_fileLister), m_currentPath(source.m_currentPath), m_camera(0), m_x(x),
      m_highlightedIndex(0), m_iconFolder(source.m_iconFolder), m_iconFile(source.m_iconFile),
      m_iconUp(source.m_iconUp), m_cursorFocused(source.m_cursorFocused),
      m_cursorUnfocused(source.m_cursorUnfocused), m_font(source.m_font)
{
}

CPanel::~CPanel() {}

void CPanel::listWithFallback(const std::string& path)
{
    if (m_fileLister.list(path))
        m_currentPath = path;
    else if (m_fileLister.list(kStartDirectory))
        m_currentPath = kStartDirectory;
    else
    {
        // Any machine without the memory card: the root is always there.
        m_fileLister.list("/");
        m_currentPath = "/";
    }
}

void CPanel::listNearest(const std::string& path)
{
    // Folders that are gone are passed over without a word; the lister
    // reports the ones that exist but cannot be read.
    std::string listed;
    for (std::string folder = path; folder.size() > 1 && listed.empty(); folder = parentOf(folder))
    {
        if (isDirectory(folder) && m_fileLister.list(folder))
            listed = folder;
    }
    if (listed.empty())
    {
        listWithFallback(kStartDirectory);
        listed = m_currentPath;
    }
    // The entry under the listed folder on the way down to path.
    std::string below;
    if (path.size() > listed.size() && path.compare(0, listed.size(), listed) == 0 &&
        (listed == "/" || path[listed.size()] == '/'))
    {
        const std::string::size_type start = listed == "/" ? 1 : listed.size() + 1;
        below = path.substr(start, path.find('/', start) - start);
    }
    m_currentPath = listed;
    m_highlightedIndex = below.empty() ? 0 : m_fileLister.searchDir(below);
    adjustCamera();
    m_selectList.clear();
}

const std::string& CPanel::getCurrentPath() const
{
    return m_currentPath;
}

const unsigned int& CPanel::getHighlightedIndex() const
{
    return m_highlightedIndex;
}

unsigned int CPanel::getHighlightedIndexRelative() const
{
    return m_highlightedIndex - m_camera;
}

const std::string& CPanel::getHighlightedItem() const
{
    static const std::string kNone;
    return m_fileLister.getNbTotal() ? m_fileLister.getName(m_highlightedIndex) : kNone;
}

std::string CPanel::getHighlightedItemFull() const
{
    return fullPath(m_highlightedIndex);
}

bool CPanel::isDirectoryHighlighted() const
{
    return m_fileLister.isDirectory(m_highlightedIndex);
}

unsigned int CPanel::getNbEntries() const
{
    return m_fileLister.getNbTotal();
}

std::string CPanel::getItemFull(const unsigned int index) const
{
    return fullPath(index);
}

bool CPanel::isDirectoryAt(const unsigned int index) const
{
    return m_fileLister.isDirectory(index);
}

void CPanel::highlight(const unsigned int index)
{
    if (index >= m_fileLister.getNbTotal())
        return;
    m_highlightedIndex = index;
    adjustCamera();
}

const std::set<unsigned int>& CPanel::getSelectList() const
{
    return m_selectList;
}

void CPanel::getSelectList(std::vector<std::string>& list) const
{
    list.clear();
    for (std::set<unsigned int>::const_iterator it = m_selectList.begin(); it != m_selectList.end();
         ++it)
        list.push_back(fullPath(*it));
}

std::string CPanel::fullPath(const unsigned int index) const
{
    if (index >= m_fileLister.getNbTotal())
        return m_currentPath;
    return (m_currentPath == "/" ? m_currentPath : m_currentPath + "/") +
           m_fileLister.getName(index);
}

bool CPanel::moveCursorUp(unsigned char step)
{
    if (m_highlightedIndex == 0)
        return false;
    if (step < m_highlightedIndex)
        m_highlightedIndex -= step;
    else
        m_highlightedIndex = 0;
    adjustCamera();
    return true;
}

bool CPanel::moveCursorDown(unsigned char step)
{
    const unsigned int total = m_fileLister.getNbTotal();
    if (total == 0 || m_highlightedIndex >= total - 1)
        return false;
    m_highlightedIndex = std::min(m_highlightedIndex + step, total - 1);
    adjustCamera();
    return true;
}

bool CPanel::addToSelectList(const bool step)
{
    if (m_fileLister.getNbTotal() == 0 || getHighlightedItem() == "..")
        return false;
    if (!m_selectList.erase(m_highlightedIndex))
        m_selectList.insert(m_highlightedIndex);
    if (step && m_highlightedIndex < m_fileLister.getNbTotal() - 1)
    {
        ++m_highlightedIndex;
        adjustCamera();
    }
    return true;
}

void CPanel::selectAll()
{
    for (unsigned int i = 1; i < m_fileLister.getNbTotal(); ++i)
        m_selectList.insert(i);
}

void CPanel::selectNone()
{
    m_selectList.clear();
}

bool CPanel::open(const std::string& path)
{
    std::string target;
    std::string returnTo;
    if (!path.empty())
    {
        if (path == m_currentPath)
            return false;
        target = path;
    }
    else if (getHighlightedItem() != "..")
    {
        if (m_fileLister.getNbTotal() == 0)
            return false;
        target = getHighlightedItemFull();
    }
    else
    {
        const std::string::size_type slash = m_currentPath.rfind('/');
        if (slash == std::string::npos)
            return false;
        target = slash == 0 ? "/" : m_currentPath.substr(0, slash);
        returnTo = m_currentPath.substr(slash + 1);
    }
    if (!m_fileLister.list(target))
    {
        // Removed from outside: the current directory, so that the user is
        // not left with its ghost, or the highlighted entry, which goes
        // from the listing.
        if (!isDirectory(m_currentPath))
            listNearest(parentOf(m_currentPath));
        else if (path.empty() && hasGone(target))
            refresh();
        else
            return false;
        return true;
    }
    m_currentPath = target;
    m_highlightedIndex = returnTo.empty() ? 0 : m_fileLister.searchDir(returnTo);
    adjustCamera();
    m_selectList.clear();
    return true;
}

bool CPanel::goToParentDir()
{
    if (m_currentPath == "/")
        return false;
    m_highlightedIndex = 0;
    if (open())
        return true;
    // The parent could not be listed: the cursor stays on "..", and the view
    // scrolls back to it so that the cursor row is on screen.
    adjustCamera();
    return false;
}

void CPanel::refresh()
{
    if (m_fileLister.list(m_currentPath))
    {
        const unsigned int total = m_fileLister.getNbTotal();
        if (m_highlightedIndex > total - 1)
            m_highlightedIndex = total - 1;
    }
    else
    {
        listNearest(parentOf(m_currentPath));
        return;
    }
    adjustCamera();
    m_selectList.clear();
}

void CPanel::setOrder(const CFileLister::T_ORDER& order, const CPanel* listed)
{
    if (order == m_fileLister.getOrder())
        return;
    const CFileLister before(m_fileLister);
    const unsigned int row = getHighlightedIndexRelative();
    if (listed != NULL && listed != this && listed->m_currentPath == m_currentPath &&
        listed->getOrder() == order)
        m_fileLister = listed->m_fileLister;
    else
    {
        m_fileLister.setOrder(order);
        if (!m_fileLister.list(m_currentPath))
        {
            refresh();
            return;
        }
    }
    // Where each name is now; ".." stays first.
    std::unordered_map<std::string, unsigned int> places;
    const unsigned int total = m_fileLister.getNbTotal();
    for (unsigned int i = 0; i < total; ++i)
        places.emplace(m_fileLister.getName(i), i);
    // The cursor's entry, else the nearest one after it, else before it.
    unsigned int cursor = 0;
    bool placed = false;
    for (unsigned int i = m_highlightedIndex; i < before.getNbTotal() && !placed; ++i)
        placed = findPlace(places, before.getName(i), cursor);
    for (unsigned int i = m_highlightedIndex; i > 0 && !placed; --i)
        placed = findPlace(places, before.getName(i - 1), cursor);
    std::set<unsigned int> selection;
    for (const unsigned int index : m_selectList)
    {
        unsigned int place = 0;
        if (findPlace(places, before.getName(index), place))
            selection.insert(place);
    }
    m_selectList.swap(selection);
    m_highlightedIndex = cursor;
    m_camera = cursor > row ? cursor - row : 0;
    adjustCamera();
}

const CFileLister::T_ORDER& CPanel::getOrder() const
{
    return m_fileLister.getOrder();
}

bool CPanel::findByName(const std::string& text, const bool next)
{
    const unsigned int total = m_fileLister.getNbTotal();
    if (text.empty() || total < 2)
        return false;
    // Entries 1 to total - 1, from the first one searched, round once.
    const unsigned int first = next && m_highlightedIndex + 1 < total ? m_highlightedIndex + 1 : 1;
    for (unsigned int n = 0; n < total - 1; ++n)
    {
        const unsigned int index = 1 + (first - 1 + n) % (total - 1);
        if (startsWithFolded(m_fileLister.getName(index), text))
        {
            m_highlightedIndex = index;
            adjustCamera();
            return true;
        }
    }
    return false;
}

void CPanel::adjustCamera()
{
    const unsigned int total = m_fileLister.getNbTotal();
    if (total <= kVisibleRows)
    {
        m_camera = 0;
        return;
    }
    // A listing that got shorter (a refresh after a delete) must not leave
    // the view past its end: the rows stay filled as far as the list goes.
    if (m_camera > total - kVisibleRows)
        m_camera = total - kVisibleRows;
    if (m_highlightedIndex < m_camera)
        m_camera = m_highlightedIndex;
    else if (m_highlightedIndex > m_camera + kBottomRow)
        m_camera = m_highlightedIndex - kBottomRow;
}

void CPanel::render(const bool focus) const
{
    SDL_Surface* screen = Globals::g_screen;
    const unsigned int total = m_fileLister.getNbTotal();

    // Cursor bar first, so that the highlighted row's icon and name lie on it.
    if (total)
        SDL_utils::applySolid(m_x - 1, kFirstRowY + kRowPitch * (m_highlightedIndex - m_camera),
                              focus ? m_cursorFocused : m_cursorUnfocused, screen);

    // Current path; a long one shows its end.
    CTextCache* texts = CTextCache::instance();
    const CTextCache::T_IMAGE* image = texts->get(m_font, m_currentPath, Globals::g_colorTextTitle,
                                                  CTextCache::T_SHOW_END, kPathWidth);
    if (image != NULL)
    {
        if (image->w > kPathWidth)
        {
            SDL_Rect clip = {static_cast<Sint16>(image->w - kPathWidth), 0, kPathWidth,
                             static_cast<Uint16>(image->h)};
            CTextCache::draw(image, m_x, 3, screen, &clip);
        }
        else
            CTextCache::draw(image, m_x, 3, screen);
    }

    // Rows: icon, then the name; a long name shows its beginning.
    const Sint16 nameX = m_x + (m_iconFolder != NULL ? m_iconFolder->w : 0) + 2;
    for (unsigned int row = 0; row < kVisibleRows && m_camera + row < total; ++row)
    {
        const unsigned int index = m_camera + row;
        const std::string& name = m_fileLister.getName(index);
        const bool isDir = m_fileLister.isDirectory(index);
        SDL_Surface* icon = isDir ? (name == ".." ? m_iconUp : m_iconFolder) : m_iconFile;
        SDL_utils::applySurface(m_x, kFirstRowY + kRowPitch * row, icon, screen);
        const SDL_Color& color = m_selectList.count(index) ? Globals::g_colorTextSelected
                                 : isDir                   ? Globals::g_colorTextDir
                                                           : Globals::g_colorTextNormal;
        image = texts->get(m_font, name, color, CTextCache::T_SHOW_START, kNameWidth);
        if (image == NULL)
            continue;
        SDL_Rect clip = {0, 0, static_cast<Uint16>(std::min(image->w, kNameWidth)),
                         static_cast<Uint16>(image->h)};
        CTextCache::draw(image, nameX, 19 + kRowPitch * row, screen, &clip);
    }

    // Size line: "-" for a directory, the byte count with grouped digits
    // otherwise. Only the highlighted entry's size is ever looked up.
    SDL_utils::applyText(m_x + 2, 228, screen, m_font, "Size:", Globals::g_colorTextTitle,
                         SDL_utils::T_TEXT_ALIGN_LEFT);
    std::string size = "-";
    if (total && !isDirectoryHighlighted())
        size = File_utils::grouped(m_fileLister[m_highlightedIndex].m_size);
    SDL_utils::applyText(m_x + 156, 228, screen, m_font, size, Globals::g_colorTextTitle,
                         SDL_utils::T_TEXT_ALIGN_RIGHT);
}
