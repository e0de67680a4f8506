#include "Operation_utils.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Check_utils.h"
#include "File_utils.h"

namespace
{
// Error lines of the commands shown in the "Error:" box.
const std::size_t kShownErrorLines = 3;

// Runs the operation to its end while the user follows it, asking the
// overwrite questions of copy and move as they come: "Yes", "Yes to all",
// "No", "Cancel" (cancelling the question counts as "Cancel").
void drive(COperationUser& user, COperation& operation)
{
    static const COperation::T_ANSWER kAnswers[] = {
        COperation::T_ANSWER_YES, COperation::T_ANSWER_YES_TO_ALL, COperation::T_ANSWER_NO,
        COperation::T_ANSWER_CANCEL};
    static const char* const kOptions[] = {"Yes", "Yes to all", "No", "Cancel"};
    const std::vector<std::string> options(kOptions, kOptions + 4);
    user.follow(operation, [&user, &operation, &options] {
        const int chosen = user.askOverwrite(operation.getQuestionName(), options);
        operation.answer(chosen >= 1 && chosen <= 4 ? kAnswers[chosen - 1]
                                                    : COperation::T_ANSWER_CANCEL);
    });
}

void reportErrors(COperationUser& user, const COperation& operation)
{
    const std::vector<std::string> report = Operation_utils::errorReport(operation);
    if (!report.empty())
        user.showMessage("Error:", report);
}

void transfer(COperationUser& user, const COperation::T_KIND kind,
              const std::vector<std::string>& sources, const std::string& destination,
              CFileSystem& fileSystem)
{
    // The whole selection is checked before the first overwrite question.
    std::vector<std::string> approved;
    std::vector<File_utils::T_SIZE> bytes;
    std::vector<File_utils::T_SIZE> entries;
    if (!Operation_utils::approveTransfer(user, sources, destination,
                                          kind == COperation::T_KIND_MOVE, approved, bytes, entries,
                                          fileSystem))
        return;
    COperation operation(kind, approved, destination, fileSystem);
    // The checks walked the sources: the progress does not walk them again.
    if (!bytes.empty())
        operation.setSourceTotals(bytes, entries);
    Operation_utils::run(user, operation);
}

// True when both paths name one entry (links not followed).
bool isSameEntry(const std::string& a, const std::string& b)
{
    struct stat infoA;
    struct stat infoB;
    return lstat(a.c_str(), &infoA) == 0 && lstat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// Two names of one entry, as two names that differ only in case are on FAT.
bool sameEntry(const std::string& a, const std::string& b)
{
    return a != b && isSameEntry(a, b);
}

bool isBlank(const std::string& name)
{
    return name.find_first_not_of(" \t") == std::string::npos;
}

// Why a new name cannot be given to an entry of the folder, or nothing:
// the names that would take it out of its folder or into another one.
std::string refusal(const std::string& name, const std::string& newPath, const bool sameEntry)
{
    if (isBlank(name))
        return "the name is blank";
    if (name == "." || name == "..")
        return name == "." ? "it is the folder itself" : "it is the folder above";
    if (name.find('/') != std::string::npos)
        return "a name cannot hold \"/\"";
    struct stat info;
    if (!sameEntry && stat(newPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "a folder of that name is there";
    return std::string();
}

// A name that no entry of the folder has, valid on every file system.
std::string temporaryName(const std::string& folder)
{
    for (unsigned int n = 0;; ++n)
    {
        std::ostringstream name;
        name << ".rename-" << getpid() << "-" << n;
        const std::string path = File_utils::targetPath(folder, name.str());
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
            return path;
    }
}

// Runs one rename with its progress and error report; true when it worked.
bool renameOnce(COperationUser& user, const std::string& oldPath, const std::string& newPath,
                CFileSystem& fileSystem)
{
    COperation operation(COperation::T_KIND_RENAME, std::vector<std::string>(1, oldPath), newPath,
                         fileSystem);
    Operation_utils::run(user, operation);
    return operation.getNbFailed() == 0 && !operation.wasStopped();
}
} // namespace

void Operation_utils::run(COperationUser& user, COperation& operation)
{
    drive(user, operation);
    reportErrors(user, operation);
}

std::vector<std::string> Operation_utils::errorReport(const COperation& operation)
{
    std::vector<std::string> lines;
    if (operation.getNbFailed() == 0)
        return lines;
    std::ostringstream count;
    count << operation.getNbFailed() << " of " << operation.getNbItems() << " items failed";
    lines.push_back(count.str());
    const std::vector<std::string> errors = operation.getErrorLines(kShownErrorLines);
    lines.insert(lines.end(), errors.begin(), errors.end());
    if (operation.removedCutCopies())
        lines.push_back("Cut copies were removed.");
    return lines;
}

void Operation_utils::copyFile(COperationUser& user, const std::vector<std::string>& sources,
                               const std::string& destination, CFileSystem& fileSystem)
{
    transfer(user, COperation::T_KIND_COPY, sources, destination, fileSystem);
}

void Operation_utils::moveFile(COperationUser& user, const std::vector<std::string>& sources,
                               const std::string& destination, CFileSystem& fileSystem)
{
    transfer(user, COperation::T_KIND_MOVE, sources, destination, fileSystem);
}

void Operation_utils::renameFile(COperationUser& user, const std::string& oldPath,
                                 const std::string& newPath, CFileSystem& fileSystem)
{
    // The name as typed: what follows the entry's own folder.
    const std::string oldFolder = File_utils::parentPath(oldPath) + "/";
    const std::string newName = newPath.compare(0, oldFolder.size(), oldFolder) == 0
                                    ? newPath.substr(oldFolder.size())
                                    : File_utils::baseName(newPath);
    const std::string parent = File_utils::parentPath(newPath);
    const std::string folder = parent.empty() ? "/" : parent;
    const bool caseOnly = sameEntry(oldPath, newPath);
    const std::string why = refusal(newName, newPath, caseOnly);
    if (!why.empty())
    {
        user.showMessage("Error:", {"Cannot rename to \"" + newName + "\":", why});
        return;
    }
    if (fileSystem.fileSystemOf(folder).fat &&
        Check_utils::fatName(newName) != Check_utils::T_NAME_KEPT)
    {
        user.showMessage("Error:", Check_utils::nameLabels(newName));
        return;
    }
    if (caseOnly && File_utils::parentPath(oldPath) == parent &&
        Check_utils::foldCase(File_utils::baseName(oldPath)) == Check_utils::foldCase(newName))
    {
        // Only the case changes, on a file system that ignores case: the new
        // name finds the entry itself, and a direct rename does nothing
        // there. The entry goes through a free name of the same folder.
        renameThrough(user, oldPath, temporaryName(folder), newPath, fileSystem);
        return;
    }
    static const char* const kOptions[] = {"Yes", "No"};
    // Only "Yes" goes on: "No" and a cancelled box leave everything as is.
    if (File_utils::entryExists(newPath) &&
        user.askOverwrite(newName, std::vector<std::string>(kOptions, kOptions + 2)) != 1)
        return;
    renameOnce(user, oldPath, newPath, fileSystem);
}

bool Operation_utils::renameThrough(COperationUser& user, const std::string& oldPath,
                                    const std::string& temporary, const std::string& newPath,
                                    CFileSystem& fileSystem)
{
    if (!renameOnce(user, oldPath, temporary, fileSystem))
        return false;
    if (renameOnce(user, temporary, newPath, fileSystem))
        return true;
    // The entry gets its old name back.
    renameOnce(user, temporary, oldPath, fileSystem);
    return false;
}

void Operation_utils::removeFile(COperationUser& user, const std::vector<std::string>& paths,
                                 CFileSystem& fileSystem)
{
    COperation operation(COperation::T_KIND_DELETE, paths, std::string(), fileSystem);
    run(user, operation);
}

void Operation_utils::makeDirectory(COperationUser& user, const std::string& path,
                                    CFileSystem& fileSystem)
{
    const std::string newName = File_utils::baseName(path);
    if (isBlank(newName))
    {
        user.showMessage("Error:",
                         {"Cannot make directory \"" + newName + "\":", "the name is blank"});
        return;
    }
    // The folders that mkdir -p would create, below the nearest one that
    // exists; the card's rules apply to their names.
    std::vector<std::string> created;
    std::string existing = path;
    while (!existing.empty() && !File_utils::pathExists(existing))
    {
        created.push_back(File_utils::baseName(existing));
        existing = File_utils::parentPath(existing);
    }
    if (fileSystem.fileSystemOf(existing.empty() ? "/" : existing).fat)
    {
        for (std::vector<std::string>::const_iterator it = created.begin(); it != created.end();
             ++it)
        {
            if (!it->empty() && Check_utils::fatName(*it) != Check_utils::T_NAME_KEPT)
            {
                user.showMessage("Error:", Check_utils::nameLabels(*it));
                return;
            }
        }
        // The name is taken by an entry that differs only in case: mkdir -p
        // would quietly do nothing.
        const std::string name = File_utils::baseName(path);
        if (created.empty() && !name.empty())
        {
            const std::string taken = Check_utils::findFolded(File_utils::parentPath(path), name);
            if (!taken.empty() && taken != name)
            {
                user.showMessage("Error:", Check_utils::takenLabels(name, taken));
                return;
            }
        }
    }
    COperation operation(COperation::T_KIND_MKDIR, std::vector<std::string>(1, path), std::string(),
                         fileSystem);
    run(user, operation);
}

bool Operation_utils::approveTransfer(
    COperationUser& user, const std::vector<std::string>& selection, const std::string& destination,
    const bool move, std::vector<std::string>& approved, std::vector<File_utils::T_SIZE>& bytes,
    std::vector<File_utils::T_SIZE>& entries, CFileSystem& fileSystem)
{
    approved.clear();
    bytes.clear();
    entries.clear();
    // An entry whose target is itself goes nowhere: refused before anything
    // is asked.
    std::vector<std::string> sources;
    std::vector<std::string> itself;
    for (std::size_t i = 0; i < selection.size(); ++i)
    {
        const std::string name = File_utils::baseName(selection[i]);
        if (isSameEntry(selection[i], File_utils::targetPath(destination, name)))
            itself.push_back(name);
        else
            sources.push_back(selection[i]);
    }
    if (!itself.empty())
        user.showMessage("Error:", Check_utils::sameLabels(itself));
    if (sources.empty())
        return false;
    // One walk of the selection, which the user follows and may stop.
    CTransferCheck walk(sources, destination, move, fileSystem.fileSystemOf(destination));
    if (!user.follow(walk))
        return false;
    const Check_utils::T_TRANSFER& check = walk.getResult();
    std::vector<std::string> intoItself;
    std::vector<std::string> findings;
    for (std::vector<Check_utils::T_ITEM>::const_iterator item = check.items.begin();
         item != check.items.end(); ++item)
    {
        if (item->intoItself)
            intoItself.push_back(File_utils::baseName(item->source));
        for (std::vector<Check_utils::T_FINDING>::const_iterator it = item->findings.begin();
             it != item->findings.end(); ++it)
            findings.push_back(it->name + " (" + Check_utils::problemText(it->problem) + ")");
    }
    // Refused folders are told about; the rest goes on.
    if (!intoItself.empty())
        user.showMessage("Error:", Check_utils::intoItselfLabels(intoItself, move));
    if (!findings.empty() &&
        !user.askSkip(Check_utils::findingsLabels(findings, check.destination.fat)))
        return false;
    File_utils::T_SIZE needed = 0;
    bool measured = true;
    bool replacing = false;
    for (std::vector<Check_utils::T_ITEM>::const_iterator item = check.items.begin();
         item != check.items.end(); ++item)
    {
        if (item->intoItself || !item->findings.empty())
            continue;
        approved.push_back(item->source);
        needed += item->needed;
        replacing = replacing || File_utils::entryExists(File_utils::targetPath(
                                     destination, File_utils::baseName(item->source)));
        measured = measured && item->measured;
        bytes.push_back(item->bytes);
        entries.push_back(item->entries);
    }
    if (!measured)
    {
        bytes.clear();
        entries.clear();
    }
    if (check.destination.valid && needed > check.destination.freeBytes)
    {
        user.showMessage("Error:",
                         Check_utils::spaceLabels(needed, check.destination.freeBytes, replacing));
        approved.clear();
        bytes.clear();
        entries.clear();
    }
    return !approved.empty();
}

void Operation_utils::diskUsed(COperationUser& user, const std::vector<std::string>& paths)
{
    COperation operation(COperation::T_KIND_DISK_USED, paths);
    drive(user, operation);
    if (operation.wasStopped())
        return;
    // du names a path it cannot read and still writes the total; when it
    // wrote none (it could not run), only the failure is shown.
    const std::string total = operation.getDiskUsed();
    if (!total.empty() || operation.getNbFailed() == 0)
        user.showMessage("Disk used:", File_utils::diskUsedLabels(paths.size(), total));
    reportErrors(user, operation);
}

void Operation_utils::diskInfo(COperationUser& user)
{
    std::string title;
    std::vector<std::string> lines;
    if (File_utils::diskInfo(title, lines))
        user.showMessage(title, lines);
}
