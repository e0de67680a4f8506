#include "Operation_utils.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CCheckWindow.h"
#include "CDialog.h"
#include "CProgressWindow.h"
#include "Check_utils.h"
#include "File_utils.h"
#include "SDL_utils.h"

namespace
{
// Error lines of the commands shown in the "Error:" box.
const std::size_t kShownErrorLines = 3;

// Asks "Overwrite <name>?" in a centred question box with the given options;
// returns the 1-based option chosen, or -1 when the box is cancelled.
int askOverwrite(const std::string& name, const std::vector<std::string>& options)
{
    CDialog dialog("Question:", 0, 0);
    dialog.addLabel("Overwrite " + name + "?");
    for (std::vector<std::string>::const_iterator it = options.begin(); it != options.end(); ++it)
        dialog.addOption(*it);
    dialog.init();
    return dialog.execute();
}

// Runs the operation to its end under the progress window, asking the
// overwrite questions of copy and move as they come: "Yes", "Yes to all",
// "No", "Cancel" (cancelling the box counts as "Cancel").
void drive(COperation& operation)
{
    static const char* const kOptions[] = {"Yes", "Yes to all", "No", "Cancel"};
    const std::vector<std::string> options(kOptions, kOptions + 4);
    // The window stays on the stack while a question is asked, so that the
    // question is drawn over the progress once it shows.
    CProgressWindow window(operation);
    while (window.execute() == CProgressWindow::kResultQuestion)
    {
        switch (askOverwrite(operation.getQuestionName(), options))
        {
        case 1:
            operation.answer(COperation::T_ANSWER_YES);
            break;
        case 2:
            operation.answer(COperation::T_ANSWER_YES_TO_ALL);
            break;
        case 3:
            operation.answer(COperation::T_ANSWER_NO);
            break;
        default:
            operation.answer(COperation::T_ANSWER_CANCEL);
            break;
        }
    }
}

void reportErrors(const COperation& operation)
{
    const std::vector<std::string> report = Operation_utils::errorReport(operation);
    if (!report.empty())
        CDialog::showMessage("Error:", report);
}

void transfer(const COperation::T_KIND kind, const std::vector<std::string>& sources,
              const std::string& destination)
{
    // The whole selection is checked before the first overwrite question.
    std::vector<std::string> approved;
    if (!Operation_utils::approveTransfer(sources, destination, kind == COperation::T_KIND_MOVE,
                                          approved))
        return;
    COperation operation(kind, approved, destination);
    Operation_utils::run(operation);
}

// True when both paths name one entry (links not followed), as two names
// that differ only in case do on FAT.
bool sameEntry(const std::string& a, const std::string& b)
{
    struct stat infoA;
    struct stat infoB;
    return a != b && lstat(a.c_str(), &infoA) == 0 && lstat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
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
bool renameOnce(const std::string& oldPath, const std::string& newPath)
{
    COperation operation(COperation::T_KIND_RENAME, std::vector<std::string>(1, oldPath), newPath);
    Operation_utils::run(operation);
    return operation.getNbFailed() == 0 && !operation.wasStopped();
}
} // namespace

void Operation_utils::run(COperation& operation)
{
    drive(operation);
    reportErrors(operation);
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

void Operation_utils::copyFile(const std::vector<std::string>& sources,
                               const std::string& destination)
{
    transfer(COperation::T_KIND_COPY, sources, destination);
}

void Operation_utils::moveFile(const std::vector<std::string>& sources,
                               const std::string& destination)
{
    transfer(COperation::T_KIND_MOVE, sources, destination);
}

void Operation_utils::renameFile(const std::string& oldPath, const std::string& newPath)
{
    const std::string newName = File_utils::baseName(newPath);
    const std::string parent = File_utils::parentPath(newPath);
    const std::string folder = parent.empty() ? "/" : parent;
    if (Check_utils::fileSystemOf(folder).fat &&
        Check_utils::fatName(newName) != Check_utils::T_NAME_KEPT)
    {
        CDialog::showMessage("Error:", Check_utils::nameLabels(newName));
        return;
    }
    if (File_utils::parentPath(oldPath) == parent &&
        Check_utils::foldCase(File_utils::baseName(oldPath)) == Check_utils::foldCase(newName) &&
        sameEntry(oldPath, newPath))
    {
        // Only the case changes, on a file system that ignores case: the new
        // name finds the entry itself, and a direct rename does nothing
        // there. The entry goes through a free name of the same folder.
        renameThrough(oldPath, temporaryName(folder), newPath);
        return;
    }
    if (File_utils::entryExists(newPath))
    {
        static const char* const kOptions[] = {"Yes", "No"};
        const std::vector<std::string> options(kOptions, kOptions + 2);
        // Only "Yes" goes on: "No" and a cancelled box leave everything as is.
        if (askOverwrite(newName, options) != 1)
            return;
        // mv puts the entry into an existing folder: an entry of the same
        // name in there is replaced only after a question of its own.
        struct stat info;
        if (stat(newPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            // On FAT an entry whose name differs only in case is the same name.
            const std::string name = File_utils::baseName(oldPath);
            std::string inner;
            if (Check_utils::fileSystemOf(newPath).fat)
                inner = Check_utils::findFolded(newPath, name);
            else if (File_utils::pathExists(File_utils::targetPath(newPath, name)))
                inner = name;
            if (!inner.empty() && askOverwrite(inner, options) != 1)
                return;
        }
    }
    renameOnce(oldPath, newPath);
}

bool Operation_utils::renameThrough(const std::string& oldPath, const std::string& temporary,
                                    const std::string& newPath)
{
    if (!renameOnce(oldPath, temporary))
        return false;
    if (renameOnce(temporary, newPath))
        return true;
    // The entry gets its old name back.
    renameOnce(temporary, oldPath);
    return false;
}

void Operation_utils::removeFile(const std::vector<std::string>& paths)
{
    COperation operation(COperation::T_KIND_DELETE, paths);
    run(operation);
}

void Operation_utils::makeDirectory(const std::string& path)
{
    // The folders that mkdir -p would create, below the nearest one that
    // exists; the card's rules apply to their names.
    std::vector<std::string> created;
    std::string existing = path;
    while (!existing.empty() && !File_utils::pathExists(existing))
    {
        created.push_back(File_utils::baseName(existing));
        existing = File_utils::parentPath(existing);
    }
    if (Check_utils::fileSystemOf(existing.empty() ? "/" : existing).fat)
    {
        for (std::vector<std::string>::const_iterator it = created.begin(); it != created.end();
             ++it)
        {
            if (!it->empty() && Check_utils::fatName(*it) != Check_utils::T_NAME_KEPT)
            {
                CDialog::showMessage("Error:", Check_utils::nameLabels(*it));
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
                CDialog::showMessage("Error:", Check_utils::takenLabels(name, taken));
                return;
            }
        }
    }
    COperation operation(COperation::T_KIND_MKDIR, std::vector<std::string>(1, path));
    run(operation);
}

bool Operation_utils::approveTransfer(const std::vector<std::string>& selection,
                                      const std::string& destination, const bool move,
                                      std::vector<std::string>& approved)
{
    approved.clear();
    // One walk of the selection, under a window that keeps the screen alive.
    CTransferCheck walk(selection, destination, move, Check_utils::fileSystemOf(destination));
    {
        CCheckWindow window(walk);
        if (window.execute() != 1)
            return false;
    }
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
        CDialog::showMessage("Error:", Check_utils::intoItselfLabels(intoItself, move));
    if (!findings.empty())
    {
        CDialog question("Question:", 0, 0);
        const std::vector<std::string> labels = Check_utils::findingsLabels(findings);
        for (std::vector<std::string>::const_iterator it = labels.begin(); it != labels.end(); ++it)
            question.addLabel(*it);
        question.addOption("Skip them");
        question.addOption("Cancel");
        question.init();
        if (question.execute() != 1)
            return false;
    }
    File_utils::T_SIZE needed = 0;
    for (std::vector<Check_utils::T_ITEM>::const_iterator item = check.items.begin();
         item != check.items.end(); ++item)
    {
        if (item->intoItself || !item->findings.empty())
            continue;
        approved.push_back(item->source);
        needed += item->needed;
    }
    if (check.destination.valid && needed > check.destination.freeBytes)
    {
        CDialog::showMessage("Error:",
                             Check_utils::spaceLabels(needed, check.destination.freeBytes));
        approved.clear();
    }
    return !approved.empty();
}

void Operation_utils::diskUsed(const std::vector<std::string>& paths)
{
    // The notice shows at once; the progress window keeps it on the screen
    // until the measuring has lasted long enough to show its own box.
    SDL_utils::pleaseWait();
    COperation operation(COperation::T_KIND_DISK_USED, paths);
    drive(operation);
    if (operation.wasStopped())
        return;
    // du names a path it cannot read and still writes the total; when it
    // wrote none (it could not run), only the failure is shown.
    const std::string total = operation.getDiskUsed();
    if (!total.empty() || operation.getNbFailed() == 0)
        CDialog::showMessage("Disk used:", File_utils::diskUsedLabels(paths.size(), total));
    reportErrors(operation);
}
