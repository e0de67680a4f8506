#include "CTransferCheck.h"

#include <algorithm>

#include "CFrameBudget.h"

namespace
{
typedef std::map<std::string, Check_utils::T_ENTRY> T_FOLDED;

// Adds an entry by its folded name; of names equal but for case, the first
// in byte order stands for them all.
void addFolded(T_FOLDED& folded, const Check_utils::T_ENTRY& entry)
{
    const std::pair<T_FOLDED::iterator, bool> added =
        folded.insert(std::make_pair(Check_utils::foldCase(entry.name), entry));
    if (!added.second && entry.name < added.first->second.name)
        added.first->second = entry;
}

// Reads the next entry of a folder being read; false at its end (or at an
// error, which the reader keeps).
bool readNext(std::unique_ptr<CFolderReader>& reader, Check_utils::T_ENTRY& entry)
{
    CFolderReader::T_ENTRY read;
    if (!reader->next(read))
        return false;
    entry.name = read.name;
    entry.isDir = read.kind == CFolderReader::T_KIND_DIR;
    return true;
}
} // namespace

CTransferCheck::CTransferCheck(const std::vector<std::string>& sources,
                               const std::string& destination, const bool move,
                               const Check_utils::T_FS& destinationFs)
    : m_sources(sources), m_destination(destination), m_move(move), m_nextSource(0),
      m_inItem(false), m_nbEntries(0)
{
    m_result.destination = destinationFs;
    // Read by the steps: a folder of many thousand entries takes a while on
    // the card.
    if (destinationFs.valid && !sources.empty())
        m_destinationDir.reset(new CFolderReader(destination));
}

CTransferCheck::~CTransferCheck() {}

bool CTransferCheck::isDone() const
{
    return m_destinationDir == NULL && !m_inItem && m_nextSource >= m_sources.size();
}

std::size_t CTransferCheck::getNbEntries() const
{
    return m_nbEntries;
}

std::string CTransferCheck::getCurrentName() const
{
    return m_inItem ? File_utils::baseName(m_item.source) : std::string();
}

const Check_utils::T_TRANSFER& CTransferCheck::getResult() const
{
    return m_result;
}

void CTransferCheck::finish()
{
    while (!step(1000))
    {
    }
}

bool CTransferCheck::step(const unsigned int budgetMs)
{
    CFrameBudget budget(budgetMs);
    while (!isDone())
    {
        if (budget.spent())
            return false;
        if (m_destinationDir != NULL)
            readDestination();
        else if (!m_inItem)
            startItem();
        else
            stepFolder();
        if (m_inItem && m_frames.empty())
        {
            m_result.items.push_back(m_item);
            m_inItem = false;
        }
    }
    return true;
}

void CTransferCheck::readDestination()
{
    // A destination that cannot be read shows itself in the commands'
    // errors; what was read of it still serves the checks of names.
    Check_utils::T_ENTRY entry;
    if (readNext(m_destinationDir, entry))
        addFolded(m_existing, entry);
    else
        m_destinationDir.reset();
}

void CTransferCheck::measure(const struct stat& info)
{
    ++m_item.entries;
    if (S_ISREG(info.st_mode))
        m_item.bytes += static_cast<Check_utils::T_SIZE>(info.st_size);
}

void CTransferCheck::addFinding(const std::string& shown, const Check_utils::T_PROBLEM problem)
{
    Check_utils::T_FINDING finding = {shown, problem};
    m_item.findings.push_back(finding);
}

void CTransferCheck::checkName(const std::string& name, const std::string& shown)
{
    switch (Check_utils::fatName(name))
    {
    case Check_utils::T_NAME_REFUSED:
        addFinding(shown, Check_utils::T_PROBLEM_NAME_REFUSED);
        break;
    case Check_utils::T_NAME_CHANGED:
        addFinding(shown, Check_utils::T_PROBLEM_NAME_CHANGED);
        break;
    default:
        break;
    }
}

void CTransferCheck::startItem()
{
    const std::string& source = m_sources[m_nextSource++];
    const Check_utils::T_FS& fs = m_result.destination;
    m_item = Check_utils::T_ITEM();
    m_item.source = source;
    m_inItem = true;
    struct stat info;
    // Nothing known of the destination, or a source that is gone (it
    // counts nothing): the commands report for themselves.
    if (!fs.valid)
        return;
    if (lstat(source.c_str(), &info) != 0)
    {
        m_item.measured = true;
        return;
    }
    ++m_nbEntries;
    m_item.intoItself = S_ISDIR(info.st_mode) && Check_utils::isInside(source, m_destination);
    if (m_item.intoItself)
        return;
    const std::string name = File_utils::baseName(source);
    const std::string folded = Check_utils::foldCase(name);
    const T_FOLDED::const_iterator there = m_existing.find(folded);
    if (fs.fat)
    {
        checkName(name, name);
        if (!m_seen.insert(std::make_pair(folded, name)).second ||
            (there != m_existing.end() && there->second.name != name))
            addFinding(name, Check_utils::T_PROBLEM_CASE);
    }
    // A move within one file system renames: it takes no space, and
    // whatever it holds is already on that file system.
    if (m_move && info.st_dev == fs.device)
        return;
    m_item.measured = true;
    measure(info);
    std::string merge;
    if (!m_move && S_ISDIR(info.st_mode) && there != m_existing.end() &&
        there->second.name == name && there->second.isDir)
        merge = File_utils::targetPath(m_destination, name);
    visit(source, name, info, merge);
}

void CTransferCheck::visit(const std::string& path, const std::string& shown,
                           const struct stat& info, const std::string& merge)
{
    const Check_utils::T_FS& fs = m_result.destination;
    if (S_ISLNK(info.st_mode))
    {
        // A link takes no data block where links exist; FAT has none.
        if (fs.fat)
            addFinding(shown, Check_utils::T_PROBLEM_LINK);
        return;
    }
    if (!S_ISDIR(info.st_mode))
    {
        const Check_utils::T_SIZE size = static_cast<Check_utils::T_SIZE>(info.st_size);
        if (fs.fat && size > Check_utils::kFatMaxFile)
            addFinding(shown, Check_utils::T_PROBLEM_TOO_BIG);
        m_item.needed += Check_utils::roundUp(size, fs.blockSize);
        return;
    }
    T_FRAME frame;
    frame.path = path;
    frame.shown = shown;
    frame.merge = merge;
    // Both folders are read by the steps, a little at a time.
    frame.reading.reset(new CFolderReader(path));
    if (!merge.empty() && fs.fat)
        frame.readingMerged.reset(new CFolderReader(merge));
    frame.next = 0;
    // On FAT a folder's entries live in clusters of their own: "." and ".."
    // and one or more entries per name.
    frame.folderBytes = 64;
    m_frames.push_back(std::move(frame));
}

void CTransferCheck::stepFolder()
{
    const Check_utils::T_FS& fs = m_result.destination;
    T_FRAME& frame = m_frames.back();
    Check_utils::T_ENTRY read;
    if (frame.reading)
    {
        if (readNext(frame.reading, read))
        {
            frame.entries.push_back(read);
            return;
        }
        // A folder that cannot be read whole would be copied in part and
        // counted short: the user is told.
        if (frame.reading->failed())
            addFinding(frame.shown, Check_utils::T_PROBLEM_UNREADABLE);
        frame.reading.reset();
        std::sort(frame.entries.begin(), frame.entries.end(),
                  [](const Check_utils::T_ENTRY& a, const Check_utils::T_ENTRY& b) {
                      return a.name < b.name;
                  });
        return;
    }
    if (frame.readingMerged)
    {
        if (readNext(frame.readingMerged, read))
            addFolded(frame.existing, read);
        else
            frame.readingMerged.reset();
        return;
    }
    if (frame.next >= frame.entries.size())
    {
        // A folder merged into an existing one takes no new folder.
        if (frame.merge.empty())
            m_item.needed +=
                fs.fat ? Check_utils::roundUp(frame.folderBytes, fs.blockSize) : fs.blockSize;
        m_frames.pop_back();
        return;
    }
    const Check_utils::T_ENTRY& entry = frame.entries[frame.next++];
    const std::string path = frame.path + "/" + entry.name;
    const std::string shown = frame.shown + "/" + entry.name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return;
    ++m_nbEntries;
    measure(info);
    if (fs.fat)
    {
        frame.folderBytes += Check_utils::fatEntryBytes(entry.name);
        checkName(entry.name, shown);
        const std::string folded = Check_utils::foldCase(entry.name);
        const T_FOLDED::const_iterator there = frame.existing.find(folded);
        if (!frame.seen.insert(std::make_pair(folded, entry.name)).second ||
            (there != frame.existing.end() && there->second.name != entry.name))
            addFinding(shown, Check_utils::T_PROBLEM_CASE);
    }
    std::string merge;
    if (!frame.merge.empty() && S_ISDIR(info.st_mode))
    {
        // cp -r merges a folder into one of the same name.
        struct stat targetInfo;
        const std::string target = frame.merge + "/" + entry.name;
        if (lstat(target.c_str(), &targetInfo) == 0 && S_ISDIR(targetInfo.st_mode))
            merge = target;
    }
    // visit may grow m_frames: frame is not used after it.
    visit(path, shown, info, merge);
}
